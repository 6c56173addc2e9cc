// Gamepads on SDL's game controller API (see pad_input.h).
//
// SDL keeps the open pads itself (SDL_GameControllerFromInstanceID), and the model names each pad
// by SDL's instance id, so nothing here holds state of its own.
#include "shell/sdl/pad_input.h"

#include <algorithm>
#include <string>

namespace {

// An axis's full travel either way, as SDL reports it (-32768 .. 32767).
constexpr float kAxisTravel = 32767.0f;

const PadHold* FindPad(const InputModel& model, SDL_JoystickID id) {
  for (const PadHold& pad : model.pads)
    if (pad.plugged && pad.id == id) return &pad;
  return nullptr;
}

bool ModelHasRoom(const InputModel& model) {
  return std::any_of(model.pads.begin(), model.pads.end(),
                     [](const PadHold& pad) { return !pad.plugged; });
}

void AddPad(InputModel& model, int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // Added twice (SDL reports pads at start-up too), or more pads than the model follows: the pad
  // is not opened.
  if (SDL_GameControllerFromInstanceID(id) != nullptr || !ModelHasRoom(model)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  PlugPad(model, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)));
}

void RemovePad(InputModel& model, SDL_JoystickID id) {
  if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(id))
    SDL_GameControllerClose(controller);
  UnplugPad(model, id);
}

PadButton ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::South;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    default:
      return PadButton::Other;
  }
}

// An axis's value as a share of its travel, -1 .. 1 (SDL's -32768 is a hair past -1).
float Travel(Sint16 value) {
  return std::clamp(static_cast<float>(value) / kAxisTravel, -1.0f, 1.0f);
}

// SDL reports one axis at a time; the model takes the stick whole, the other axis as it last was.
void MoveStick(InputModel& model, const SDL_ControllerAxisEvent& axis) {
  const PadHold* pad = FindPad(model, axis.which);
  if (pad == nullptr) return;
  if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX)
    PadStickMoved(model, axis.which, Travel(axis.value), pad->stickY);
  if (axis.axis == SDL_CONTROLLER_AXIS_LEFTY)
    PadStickMoved(model, axis.which, pad->stickX, Travel(axis.value));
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

InputAction HandlePadEvent(InputModel& model, const SDL_Event& event, uint64_t now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(model, event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(model, event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return PadButtonChanged(model, event.cbutton.which, ButtonOf(event.cbutton.button),
                              event.type == SDL_CONTROLLERBUTTONDOWN, now);
    case SDL_CONTROLLERAXISMOTION:
      MoveStick(model, event.caxis);
      break;
    default:
      break;
  }
  return {};
}
