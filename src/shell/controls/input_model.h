// The one input model of the shells that have devices (the Linux program and the page): how keys,
// gamepads and touch controls become what the game knows, held arrows seen at each controls tick
// and space key-downs, and the few switches a player reaches from any device (fullscreen, mute).
// A shell only translates its raw events into the calls below and carries out the actions they
// return; every number a player feels (the stick's dead zone, the held fire's repeat) is here.
//
// Each source (keys, each pad, each finger) holds its arrows apart and the game is given their
// union, so letting go on one source never releases an arrow another still holds. The rules and
// the game loop never learn where input came from. Platform-free: no SDL, no browser.
#pragma once

#include <array>
#include <cstdint>

#include "game/flyer.h"

// ---- The numbers a player feels ----------------------------------------------------------------

// A held fire button (pad or touch) fires like a held space bar on a usual desktop: at once, again
// after 500 ms, then about 30 times a second (every 33 ms).
constexpr uint64_t kFireRepeatDelayMs = 500;
constexpr uint64_t kFireRepeatPeriodMs = 33;

// A stick pushed less than this share of its full travel holds nothing.
constexpr float kStickDeadZone = 0.25f;

// A finger nearer the touch d-pad's centre than this share of its radius holds nothing.
constexpr float kTouchPadDeadZone = 0.2f;

// How many pads and fingers are followed at once; more are ignored.
constexpr int kMaxPads = 8;
constexpr int kMaxFingers = 10;

// ---- What comes in -----------------------------------------------------------------------------

// The keys the game and its switches answer to, as each shell names them from its own key codes.
enum class InputKey : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Space,       // fires on every key-down, auto-repeats included (the key's own repeat)
  Fullscreen,  // F11 or Alt+Enter on Linux, F on the page
  Mute,        // M
  Other,
};

// A pad's buttons the game answers to, in the standard layout.
enum class PadButton : uint8_t {
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  South,  // A / Cross: fire, held it repeats
  Start,  // fullscreen on and off
  Back,   // Back / Select: mute on and off
  Other,
};

// The touch controls a finger can start on.
enum class TouchControl : uint8_t { Dpad, Fire };

// ---- What goes out -----------------------------------------------------------------------------

// What one input asks of the shell now, besides the held arrows (which the shell reads with
// HeldArrows at each controls tick).
struct InputAction {
  int spaceDowns = 0;             // space key-downs to hand the game now
  bool altHeld = false;           // ... with Alt held (they fire nothing, as on Windows)
  bool toggleFullscreen = false;  // fullscreen on or off
  bool toggleMute = false;        // the sound on or off
};

// ---- The model's state -------------------------------------------------------------------------

struct PadHold {
  bool plugged = false;
  int32_t id = -1;  // the shell's own name for the pad (SDL's instance id, the browser's index)
  ArrowKeys dpad;
  float stickX = 0, stickY = 0;  // the left stick, -1 .. 1 of its travel, y downwards
  bool fireHeld = false;
};

struct FingerHold {
  bool down = false;
  int32_t id = -1;  // the shell's pointer id
  TouchControl control = TouchControl::Dpad;
  bool on = false;  // still on the control it started on
  ArrowKeys arrows;
};

struct InputModel {
  ArrowKeys keys;  // the arrow keys held
  std::array<PadHold, kMaxPads> pads;
  std::array<FingerHold, kMaxFingers> fingers;
  bool fireHeld = false;       // any pad's or finger's fire held: the repeat runs
  uint64_t fireRepeatDue = 0;  // while fireHeld: when it fires again
};

// ---- Keys --------------------------------------------------------------------------------------

// A key went down at `now` (`repeat`: the keyboard's own auto-repeat). Arrows are held until
// their key-up; space fires on each key-down; the switches act on a first key-down only.
InputAction KeyDown(InputModel& model, InputKey key, bool altHeld, bool repeat, uint64_t now);
void KeyUp(InputModel& model, InputKey key);

// Where a shell reads the keyboard's state instead of following its events (the Linux program
// polls it at each controls tick, as Windows does): the arrow keys held now.
void SetKeyArrows(InputModel& model, ArrowKeys held);

// ---- Pads --------------------------------------------------------------------------------------

// A pad was plugged in or taken away; a pad taken away lets go of all it held at once.
void PlugPad(InputModel& model, int32_t pad);
void UnplugPad(InputModel& model, int32_t pad);

// A button of `pad` went down or up at `now`.
InputAction PadButtonChanged(InputModel& model, int32_t pad, PadButton button, bool down,
                             uint64_t now);

// The left stick of `pad` now, each axis -1 .. 1 of its travel (y downwards). Past the dead zone
// it holds arrows by its direction in eight sectors of 45 degrees: a diagonal holds two.
void PadStickMoved(InputModel& model, int32_t pad, float x, float y);

// ---- Touch -------------------------------------------------------------------------------------

// A finger touched `control` at `now`, at (x, y) within the control's square box (0 .. 1 each way,
// from its top left). On the d-pad it holds the arrows its place points at from the centre, in
// eight sectors, nothing near the centre; on the fire button it fires, and held it repeats.
InputAction FingerDown(InputModel& model, int32_t finger, TouchControl control, float x, float y,
                       uint64_t now);

// The finger moved to (x, y) in the box of the control it started on; outside 0 .. 1 it has slid
// off and holds nothing until it slides back (back on the fire button, it fires again).
InputAction FingerMoved(InputModel& model, int32_t finger, float x, float y, uint64_t now);

// The finger was lifted.
void FingerUp(InputModel& model, int32_t finger);

// What the touch controls hold now, to light them: the d-pad's arrows and the fire button.
ArrowKeys TouchArrows(const InputModel& model);
bool TouchFireHeld(const InputModel& model);

// ---- All sources -------------------------------------------------------------------------------

// The window lost the keyboard, the tab was hidden or the browser took the touches away: every
// key, button and finger counts as let go (their releases will never arrive). Pads stay plugged.
void ReleaseAll(InputModel& model);

// The arrows every source holds together: what the next controls tick polls.
ArrowKeys HeldArrows(const InputModel& model);

// The held fire's repeat due by `now`: at most one (a late turn fires once, no burst); the next
// is then set on its 33 ms grid.
InputAction TakeFireRepeat(InputModel& model, uint64_t now);

// When the next fire repeat is due (UINT64_MAX: no fire is held).
uint64_t NextFireRepeat(const InputModel& model);
