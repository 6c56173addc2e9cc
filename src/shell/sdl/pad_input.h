// Gamepads, through SDL's game controller API, as the game knows input: held arrows seen at each
// controls tick, and space key-downs. The d-pad and the left stick hold the arrows; the south
// face button (A / Cross) fires on its press and, held, again at a held space bar's cadence; Start
// asks for fullscreen on or off. Pads come and go while the game runs.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "game/flyer.h"

// The cadence of a held fire button, as a held space bar's key repeat on a usual desktop: the
// first repeat after 500 ms, then one every 33 ms (about 30 a second).
constexpr uint64_t kPadRepeatDelayMs = 500;
constexpr uint64_t kPadRepeatPeriodMs = 33;

// The left stick's dead zone: a stick nearer its centre than this (of 32767) holds nothing.
constexpr int32_t kStickDeadZone = 8000;

struct PadState {
  SDL_GameController* controller = nullptr;  // nullptr: a free place
  SDL_JoystickID id = -1;
  ArrowKeys dpad;
  int32_t stickX = 0, stickY = 0;  // the left stick, -32768 .. 32767, y downwards
  bool fireHeld = false;
  uint64_t fireRepeatDue = 0;  // while fireHeld: when it fires again
};

struct PadInput {
  std::array<PadState, 8> pads;  // more pads at once than that are not opened
};

// What one event asks of the game window besides the held arrows.
struct PadAction {
  int fires = 0;                  // space key-downs to run now
  bool toggleFullscreen = false;  // Start was pressed
};

// Starts SDL's game controllers with the mappings SDL ships, SDL_GAMECONTROLLERCONFIG from the
// environment (SDL reads it) and a gamecontrollerdb.txt beside the program, if there is one: a
// plain file of at most 4 MiB and 10,000 lines; any other is skipped with one line on stderr. The
// pads already plugged in arrive as device-added events. Without a pad, nothing here wakes the
// program: SDL looks for new pads when the program takes its events anyway.
void OpenPadInput();

// One event at `now`: a pad added or removed, a button or the stick moved. Other events: nothing.
PadAction HandlePadEvent(PadInput& input, const SDL_Event& event, uint64_t now);

// The fire repeats due by `now`: at most one, as a key repeat after a busy spell. Returns whether
// one is due; the next is then set.
bool TakePadRepeat(PadInput& input, uint64_t now);

// When the next fire repeat is due (UINT64_MAX: no fire button is held).
uint64_t NextPadRepeat(const PadInput& input);

// The arrows the pads hold now, all pads together.
ArrowKeys PadArrows(const PadInput& input);
