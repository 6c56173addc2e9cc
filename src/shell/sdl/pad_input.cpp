// Gamepads on SDL's game controller API (see pad_input.h).
//
// SDL keeps the open pads itself (SDL_GameControllerFromInstanceID), and the model names each pad
// by SDL's instance id, so nothing here holds state of its own.
#include "shell/sdl/pad_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/sdl/stderr_mute.h"

namespace {

// An axis's full travel either way, as SDL reports it (-32768 .. 32767).
constexpr float kAxisTravel = 32767.0f;

// A mappings file beside the program is read only up to these, far above any real one (the
// community's file for every platform is some 0.4 MB in some 2,000 lines): a file can be large
// only by mistake, and SDL takes time quadratic in the mappings it adds (measured: 10,000 take
// 0.8 s of processor time, 20,000 3.3 s).
constexpr size_t kMappingsMaxBytes = size_t{4} << 20;  // 4 MiB
constexpr size_t kMappingsMaxLines = 10000;
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";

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

// The whole of the mappings file at `path` (none there: nothing), or why it is skipped (nullptr:
// read). Opened without waiting, so a FIFO of that name holds nothing up; only a plain file within
// the limits is read.
const char* ReadMappings(const std::string& path, std::string& text) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return errno == ENOENT ? nullptr : std::strerror(errno);
  const char* problem = nullptr;
  struct stat info {};
  if (fstat(file, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > kMappingsMaxBytes) {
    problem = "larger than 4 MiB";
  } else {
    text.resize(kMappingsMaxBytes + 1);  // one more: a file that grew since fstat shows it
    size_t held = 0;
    while (held < text.size()) {
      const ssize_t got = read(file, text.data() + held, text.size() - held);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) problem = std::strerror(errno);
      if (got <= 0) break;
      held += static_cast<size_t>(got);
    }
    text.resize(held);
    if (held > kMappingsMaxBytes) problem = "larger than 4 MiB";
  }
  close(file);
  if (problem == nullptr &&
      static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) > kMappingsMaxLines)
    problem = "more than 10000 lines";
  return problem;
}

// The mappings in gamecontrollerdb.txt beside the program, if there is one, besides SDL's own. One
// that cannot be read, or is not what a mappings file can be, is skipped with one line on stderr.
void AddMappingsBesideProgram() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return;
  const std::string path = std::string(base) + kMappingsFile;
  SDL_free(base);
  std::string text;
  if (const char* problem = ReadMappings(path, text)) {
    std::fprintf(stderr, "quarvelingdrome: %s skipped: %s\n", path.c_str(), problem);
    return;
  }
  if (text.empty()) return;
  SDL_RWops* memory = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (memory == nullptr) return;
  std::vector<bool> mapped(static_cast<size_t>(std::max(SDL_NumJoysticks(), 0)));
  for (size_t i = 0; i < mapped.size(); ++i)
    mapped[i] = SDL_IsGameController(static_cast<int>(i)) == SDL_TRUE;
  if (SDL_GameControllerAddMappingsFromRW(memory, 1) <= 0) return;
  // SDL announced the pads plugged in that it could map as it started; one that only this file
  // maps is announced now, as SDL would have announced it.
  for (size_t i = 0; i < mapped.size(); ++i) {
    if (mapped[i] || !SDL_IsGameController(static_cast<int>(i))) continue;
    SDL_Event event{};
    event.type = SDL_CONTROLLERDEVICEADDED;
    event.cdevice.which = static_cast<Sint32>(i);
    SDL_PushEvent(&event);
  }
}

}  // namespace

void OpenPadInput() {
  const int muted = MuteStderr();  // what the libraries behind SDL say as it looks for pads
  const bool up = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  RestoreStderr(muted);
  if (up) AddMappingsBesideProgram();  // no pads at all: the keyboard plays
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
