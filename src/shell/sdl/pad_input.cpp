// Gamepads on SDL's game controller API (see pad_input.h).
//
// The left stick holds arrows by its direction in eight equal sectors of 45 degrees, once it is
// past the dead zone: straight ahead holds one arrow, a diagonal two, as the d-pad does. A pad
// that goes away lets go of everything it held.
#include "shell/sdl/pad_input.h"

#include <cstdlib>
#include <string>

namespace {

// tan(67.5 degrees) in thousandths: an axis counts while the other is at most this much of it.
constexpr int64_t kSectorSlope = 2414;

PadState* FindPad(PadInput& input, SDL_JoystickID id) {
  for (PadState& pad : input.pads)
    if (pad.controller != nullptr && pad.id == id) return &pad;
  return nullptr;
}

void AddPad(PadInput& input, int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (FindPad(input, id) != nullptr) return;  // added twice: SDL reports pads at start-up too
  for (PadState& pad : input.pads) {
    if (pad.controller != nullptr) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    pad = PadState{};
    pad.controller = controller;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    return;
  }
}

void RemovePad(PadInput& input, SDL_JoystickID id) {
  PadState* pad = FindPad(input, id);
  if (pad == nullptr) return;
  SDL_GameControllerClose(pad->controller);
  *pad = PadState{};  // nothing held any more
}

void SetDpad(ArrowKeys& dpad, Uint8 button, bool down) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      dpad.up = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      dpad.down = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      dpad.left = down;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      dpad.right = down;
      break;
    default:
      break;
  }
}

ArrowKeys StickArrows(const PadState& pad) {
  const int64_t x = pad.stickX, y = pad.stickY;
  if (x * x + y * y <= int64_t{kStickDeadZone} * kStickDeadZone) return {};
  // An axis holds its arrow while the stick points within 67.5 degrees of that axis.
  const int64_t ax = std::llabs(x), ay = std::llabs(y);
  const bool xCounts = ax * kSectorSlope > ay * 1000;
  const bool yCounts = ay * kSectorSlope > ax * 1000;
  return {yCounts && y < 0, yCounts && y > 0, xCounts && x < 0, xCounts && x > 0};
}

}  // namespace

void OpenPadInput() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no pads: the keyboard plays
  if (char* base = SDL_GetBasePath()) {
    const std::string mappings = std::string(base) + "gamecontrollerdb.txt";
    SDL_free(base);
    SDL_GameControllerAddMappingsFromFile(mappings.c_str());  // none there: SDL's own mappings
  }
}

PadAction HandlePadEvent(PadInput& input, const SDL_Event& event, uint64_t now) {
  PadAction action;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(input, event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(input, event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      PadState* pad = FindPad(input, event.cbutton.which);
      if (pad == nullptr) break;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      SetDpad(pad->dpad, event.cbutton.button, down);
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A && down != pad->fireHeld) {
        pad->fireHeld = down;
        if (down) {
          action.fires = 1;
          pad->fireRepeatDue = now + kPadRepeatDelayMs;
        }
      }
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START && down)
        action.toggleFullscreen = true;
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      PadState* pad = FindPad(input, event.caxis.which);
      if (pad == nullptr) break;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->stickX = event.caxis.value;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->stickY = event.caxis.value;
      break;
    }
    default:
      break;
  }
  return action;
}

bool TakePadRepeat(PadInput& input, uint64_t now) {
  bool due = false;
  for (PadState& pad : input.pads) {
    if (pad.controller == nullptr || !pad.fireHeld || now < pad.fireRepeatDue) continue;
    due = true;
    // The next repeat on its grid after now: a late repeat is one repeat, not several.
    pad.fireRepeatDue += ((now - pad.fireRepeatDue) / kPadRepeatPeriodMs + 1) * kPadRepeatPeriodMs;
  }
  return due;
}

uint64_t NextPadRepeat(const PadInput& input) {
  uint64_t next = UINT64_MAX;
  for (const PadState& pad : input.pads)
    if (pad.controller != nullptr && pad.fireHeld && pad.fireRepeatDue < next)
      next = pad.fireRepeatDue;
  return next;
}

ArrowKeys PadArrows(const PadInput& input) {
  ArrowKeys held;
  for (const PadState& pad : input.pads) {
    if (pad.controller == nullptr) continue;
    const ArrowKeys stick = StickArrows(pad);
    held.up = held.up || pad.dpad.up || stick.up;
    held.down = held.down || pad.dpad.down || stick.down;
    held.left = held.left || pad.dpad.left || stick.left;
    held.right = held.right || pad.dpad.right || stick.right;
  }
  return held;
}
