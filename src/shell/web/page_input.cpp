// The page's input: the browser's keys, pads and fingers on the touch controls, as input.js hands
// them over raw, fed to the shells' one input model (input_model.h), and what it returns carried
// out: held arrows for the controls tick, space key-downs for the game, fullscreen and mute.
//
// A pad is read on the page's turns, inside web_turn, before the due routines run: a press it
// reports waits there for the routines, as a key-down's does in web_key. Pressed on a
// connection event, outside a turn, it fires at once.
#include <emscripten/emscripten.h>

#include <array>

#include "shell/controls/input_model.h"
#include "shell/web/page_seam.h"
#include "shell/web/web_shell.h"

namespace {

// The numbers page_seam.h gives the script for keys, buttons and controls.
static_assert(static_cast<int>(InputKey::Up) == 0 && static_cast<int>(InputKey::Down) == 1 &&
              static_cast<int>(InputKey::Left) == 2 && static_cast<int>(InputKey::Right) == 3 &&
              static_cast<int>(InputKey::Space) == 4 &&
              static_cast<int>(InputKey::Fullscreen) == 5 &&
              static_cast<int>(InputKey::Mute) == 6 && static_cast<int>(InputKey::Other) == 7);
static_assert(static_cast<int>(PadButton::DpadUp) == 0 &&
              static_cast<int>(PadButton::DpadRight) == 3 &&
              static_cast<int>(PadButton::South) == 4 && static_cast<int>(PadButton::Start) == 5 &&
              static_cast<int>(PadButton::Back) == 6 && static_cast<int>(PadButton::Other) == 7);
static_assert(static_cast<int>(TouchControl::Dpad) == 0 &&
              static_cast<int>(TouchControl::Fire) == 1);

constexpr int kPadButtonCount = static_cast<int>(PadButton::Other);
enum FingerPhase : int { kFingerDown = 0, kFingerMoved = 1, kFingerUp = 2, kFingerCancelled = 3 };

// A pad's state as web_pad last had it, to tell what changed.
struct SeenPad {
  bool connected = false;
  int buttons = 0;
  float x = 0, y = 0;
};

GameLoop* gameLoop = nullptr;
InputModel model;
std::array<SeenPad, kMaxPads> seenPads;

bool readingPads = false;  // inside page_read_pads: a press waits for HandHeldFire
int waitingSpaceDowns = 0;

// What the touch controls were last lit with: bits as page_light_touch takes them.
int litArrows = 0;
bool litFire = false;

// The space key-downs handed to the game, with the page's time of the last 1024 (34 s of a held
// fire button), for the browser test.
int spaceDowns = 0;
std::array<double, 1024> spaceDownTimes = {};

int ArrowBits(ArrowKeys arrows) {
  return (arrows.up ? 1 : 0) | (arrows.down ? 2 : 0) | (arrows.left ? 4 : 0) |
         (arrows.right ? 8 : 0);
}

void SpaceDown(bool altHeld) {
  spaceDownTimes[spaceDowns % spaceDownTimes.size()] = static_cast<double>(PageNowMs());
  ++spaceDowns;
  SpaceKeyDown(*gameLoop, altHeld);
}

// What an input asks for, now: space key-downs after the routines that are due, as a thread that
// woke in time would have run before the shot; the switches at once, within the browser's event
// handler where it has one (a page may enter fullscreen only there).
void CarryOut(const InputAction& action) {
  if (action.spaceDowns > 0) {
    if (readingPads) {
      waitingSpaceDowns += action.spaceDowns;
    } else {
      RunDueRoutines(PageNowMs());
      for (int i = 0; i < action.spaceDowns; ++i)
        SpaceDown(action.altHeld);
    }
  }
  if (action.toggleFullscreen) page_toggle_fullscreen();
  if (action.toggleMute) TogglePageMute();
}

// The touch controls lit as the model holds them, when that changed.
void LightTouch() {
  const int arrows = ArrowBits(TouchArrows(model));
  const bool fire = TouchFireHeld(model);
  if (arrows == litArrows && fire == litFire) return;
  litArrows = arrows;
  litFire = fire;
  page_light_touch(arrows, fire ? 1 : 0);
}

void LetGoOfAll() {
  ReleaseAll(model);
  LightTouch();
}

}  // namespace

void StartPageInput(GameLoop& loop) {
  gameLoop = &loop;
}

void ReadPagePads() {
  readingPads = true;
  page_read_pads();
  readingPads = false;
}

void HandHeldFire(uint64_t now) {
  for (; waitingSpaceDowns > 0; --waitingSpaceDowns)
    SpaceDown(false);
  if (TakeFireRepeat(model, now).spaceDowns > 0) SpaceDown(false);
}

ArrowKeys PageHeldArrows() {
  return HeldArrows(model);
}

uint64_t NextPageFire() {
  return waitingSpaceDowns > 0 ? 0 : NextFireRepeat(model);
}

void ReleasePageInput() {
  LetGoOfAll();
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_gesture() {
  page_unlock_sound();
}

EMSCRIPTEN_KEEPALIVE void web_key(int key, int down, int alt, int repeat) {
  if (key < 0 || key >= static_cast<int>(InputKey::Other)) return;
  const auto inputKey = static_cast<InputKey>(key);
  if (down == 0) {
    KeyUp(model, inputKey);
    return;
  }
  CarryOut(KeyDown(model, inputKey, alt != 0, repeat != 0, PageNowMs()));
}

EMSCRIPTEN_KEEPALIVE void web_pad(int pad, int connected, int buttons, float x, float y) {
  if (pad < 0 || pad >= kMaxPads) return;
  SeenPad& seen = seenPads[pad];
  if (connected == 0) {
    if (seen.connected) UnplugPad(model, pad);
    seen = SeenPad{};
    return;
  }
  if (!seen.connected) PlugPad(model, pad);
  seen.connected = true;
  const uint64_t now = PageNowMs();
  for (int button = 0; button < kPadButtonCount; ++button) {
    const int bit = 1 << button;
    if (((buttons ^ seen.buttons) & bit) == 0) continue;
    seen.buttons ^= bit;
    CarryOut(
        PadButtonChanged(model, pad, static_cast<PadButton>(button), (buttons & bit) != 0, now));
  }
  if (x != seen.x || y != seen.y) {
    seen.x = x;
    seen.y = y;
    PadStickMoved(model, pad, x, y);
  }
}

EMSCRIPTEN_KEEPALIVE void web_finger(int finger, int control, int phase, float x, float y) {
  const uint64_t now = PageNowMs();
  switch (phase) {
    case kFingerDown:
      if (control != 0 && control != 1) return;
      CarryOut(FingerDown(model, finger, static_cast<TouchControl>(control), x, y, now));
      break;
    case kFingerMoved:
      CarryOut(FingerMoved(model, finger, x, y, now));
      break;
    case kFingerUp:
      FingerUp(model, finger);
      break;
    case kFingerCancelled:
      ReleaseAll(model);  // the browser took the touches away: a system gesture, a call
      break;
    default:
      return;
  }
  LightTouch();
}

EMSCRIPTEN_KEEPALIVE void web_release_all() {
  LetGoOfAll();
}

EMSCRIPTEN_KEEPALIVE void web_mute_pressed() {
  TogglePageMute();
}

EMSCRIPTEN_KEEPALIVE int web_held_arrows() {
  return ArrowBits(HeldArrows(model));
}

EMSCRIPTEN_KEEPALIVE int web_space_downs() {
  return spaceDowns;
}

EMSCRIPTEN_KEEPALIVE double web_space_down_ms(int n) {
  const int kept = static_cast<int>(spaceDownTimes.size());
  if (n < 0 || n >= spaceDowns || n < spaceDowns - kept) return -1;
  return spaceDownTimes[n % kept];
}

}  // extern "C"
