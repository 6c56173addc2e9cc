// Gamepads on SDL's game controller API (see pad_input.h).
//
// The left stick holds arrows by its direction in eight equal sectors of 45 degrees, once it is
// past the dead zone: straight ahead holds one arrow, a diagonal two, as the d-pad does. A pad
// that goes away lets go of everything it held.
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

// A mappings file beside the program is read only up to these, far above any real one (the
// community's file for every platform is some 0.4 MB in some 2,000 lines): a file can be large
// only by mistake, and SDL takes time quadratic in the mappings it adds (measured: 10,000 take
// 0.8 s of processor time, 20,000 3.3 s).
constexpr size_t kMappingsMaxBytes = size_t{4} << 20;  // 4 MiB
constexpr size_t kMappingsMaxLines = 10000;
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";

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
