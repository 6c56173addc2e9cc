// Preloaded into the Linux program by the tests and benchmarks that need a pad, which this machine
// cannot make for the kernel: as soon as the program has started SDL's game controllers, a virtual
// controller is plugged in inside it, and the program finds it as it finds a real pad.
//
//   LD_PRELOAD=libvirtual_pad.so [VIRTUAL_PAD_COMMANDS=FIFO] [VIRTUAL_PAD_GUID=FILE]
//                                [VIRTUAL_PAD_KIND=joystick] GAME ...
//
// Each line written to FIFO sets one control of the pad: "BUTTON 1" presses a button and
// "BUTTON 0" lets it go, "AXIS VALUE" moves an axis (-32768 to 32767), both by SDL's names for a
// game controller's controls (a, dpdown, start, leftx, ...; a button's or an axis's number is its
// place in SDL's list of them). A thread of the library's own reads them, so the program never
// waits for the FIFO. FILE, if named, gets the GUID that a mappings line names the pad by. With
// VIRTUAL_PAD_KIND=joystick the pad is a plain joystick, for which SDL knows no mapping: the
// program takes it for a pad only if a mappings line names it.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using InitSubSystemFunction = int (*)(Uint32);

SDL_Joystick* pad = nullptr;

void SetControl(const char* name, int value) {
  const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
  if (button != SDL_CONTROLLER_BUTTON_INVALID) {
    SDL_JoystickSetVirtualButton(pad, button, value != 0 ? 1 : 0);
    return;
  }
  const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name);
  if (axis != SDL_CONTROLLER_AXIS_INVALID)
    SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(SDL_clamp(value, -32768, 32767)));
}

// The FIFO is read with plain read(), not a stdio stream: a stream's lock, held through a read
// that waits, would hold up the program's own fflush(nullptr) as it ends.
void ReadCommands(const char* path) {
  const int fifo = open(path, O_RDONLY | O_CLOEXEC);  // waits for a writer
  if (fifo < 0) return;
  char text[256];
  size_t held = 0;
  for (;;) {
    const ssize_t got = read(fifo, text + held, sizeof text - 1 - held);
    if (got <= 0) break;
    held += static_cast<size_t>(got);
    text[held] = '\0';
    char* line = text;
    while (char* end = std::strchr(line, '\n')) {
      *end = '\0';
      char name[64];
      int value = 0;
      if (std::sscanf(line, "%63s %d", name, &value) == 2) SetControl(name, value);
      line = end + 1;
    }
    held = static_cast<size_t>(text + held - line);
    std::memmove(text, line, held);
    if (held == sizeof text - 1) held = 0;  // a line too long for any command: dropped
  }
  close(fifo);
}

// A game controller with every button and axis, plugged in now; its commands read from then on.
void PlugIn() {
  if (pad != nullptr) return;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  const char* kind = std::getenv("VIRTUAL_PAD_KIND");
  const bool plain = kind != nullptr && std::strcmp(kind, "joystick") == 0;
  desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return;
  pad = SDL_JoystickOpen(index);
  if (pad == nullptr) return;
  if (const char* path = std::getenv("VIRTUAL_PAD_GUID"); path != nullptr && path[0] != '\0') {
    SDL_JoystickGUID id = SDL_JoystickGetGUID(pad);
    id.data[2] = id.data[3] = 0;  // the checksum of its name, which a mappings line leaves out
    char guid[33];
    SDL_JoystickGetGUIDString(id, guid, sizeof guid);
    if (FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%s\n", guid);
      std::fclose(file);
    }
  }
  if (const char* path = std::getenv("VIRTUAL_PAD_COMMANDS"); path != nullptr && path[0] != '\0')
    std::thread(ReadCommands, path).detach();
}

}  // namespace

// The program's own call: SDL's, then the pad once the game controllers are up.
extern "C" int SDL_InitSubSystem(Uint32 flags) {
  static const auto sdlInitSubSystem =
      reinterpret_cast<InitSubSystemFunction>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
  if (sdlInitSubSystem == nullptr) return -1;
  const int result = sdlInitSubSystem(flags);
  if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0) PlugIn();
  return result;
}
