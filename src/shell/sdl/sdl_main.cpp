// The Linux program's entry point: SDL, the sound device, the game window, and the exit.
//
// Without options the program opens its 800 x 600 window (see options.h for the others), unless
// the player's settings file says otherwise (settings_file.h); an option given wins. Closing the
// window, or SIGINT / SIGTERM at any moment, ends the process with code 0 at once; the
// timed-event threads are not waited for.
// Without a display the program says so in one line and exits with code 1; a wrong option gives
// one line and a pointer to --help, and exit code 2.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/sdl/options.h"
#include "shell/sdl/pad_input.h"
#include "shell/sdl/sdl_shell.h"
#include "shell/sdl/settings_file.h"
#include "shell/sdl/stderr_mute.h"

namespace {

constexpr const char* kTitle = "quarvelingdrome";
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr const char* kDisplayHint = "(is DISPLAY or WAYLAND_DISPLAY set?)";

[[noreturn]] void CannotOpenWindow(const char* reason) {
  std::fprintf(stderr, "quarvelingdrome: cannot open a window: %s %s\n", reason, kDisplayHint);
  SDL_Quit();
  std::exit(1);
}

// Started with a standard descriptor closed (`quarvelingdrome 2>&-`), the process would hand that
// number to the next file it opens: the X connection could land on descriptor 2, and a library's
// later message on stderr would then go into the X stream and freeze the window. So each of 0, 1
// and 2 that is closed gets /dev/null, before anything else is opened. (open takes the lowest free
// number, and the lower ones are open by then.)
void OpenClosedStandardStreams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != descriptor) {
      dup2(null, descriptor);
      close(null);
    }
  }
}

// SDL falls back to a driver that shows nothing when it finds no display; unless the user chose
// that driver, there is no window to play in.
bool IsInvisibleDriver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The largest scale, up to the one asked for, whose window fits the usable part of the screen
// (at least 1); a smaller one than asked for is said in one line.
int FittingScale(int asked) {
  SDL_Rect usable;
  if (asked <= 1 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked;
  int scale = asked;
  while (scale > 1 && (kClientWidth * scale > usable.w || kClientHeight * scale > usable.h))
    --scale;
  if (scale != asked) {
    std::fprintf(stderr,
                 "quarvelingdrome: --scale %d does not fit the screen (%d x %d): --scale %d\n",
                 asked, usable.w, usable.h, scale);
  }
  return scale;
}

}  // namespace

int main(int argc, char** argv) {
  CatchStopSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program's own, above
  OpenClosedStandardStreams();
  GameOptions options;
  const OptionsOutcome outcome = ReadOptions(argc, argv, options);
  if (outcome != OptionsOutcome::Play) return OptionsExitCode(outcome);
  // The settings as the player left them; the command line wins for this run.
  PlayerSettings remembered;
  const std::string settingsPath = SettingsFilePath();
  if (!settingsPath.empty()) LoadSettingsFile(settingsPath, remembered);
  const int scale = options.scaleGiven ? options.scale : remembered.scale;
  const bool fullscreen = options.fullscreenGiven ? options.fullscreen : remembered.fullscreen;
  SetCuesMuted(remembered.muted);

  const char* chosenDriver = std::getenv("SDL_VIDEODRIVER");
  const bool userChoseDriver = chosenDriver != nullptr && chosenDriver[0] != '\0';
  NameWindowClass();
  int savedStderr = MuteStderr();
  const bool videoUp = SDL_Init(SDL_INIT_VIDEO) == 0;
  RestoreStderr(savedStderr);
  if (!videoUp) CannotOpenWindow(SDL_GetError());
  if (!userChoseDriver && IsInvisibleDriver(SDL_GetCurrentVideoDriver()))
    CannotOpenWindow("no display found");

  // On X11 SDL would present the window surface through an OpenGL texture, which on a machine
  // without a GPU means a software GL rasteriser: tens of megabytes and a good share of a core for
  // a plain copy. The frame is already made in memory, so hand it to X directly (shared memory),
  // as the Windows program's BitBlt does. Other drivers have no direct path and keep the texture;
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides over this default.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

  OpenSoundCues();
  // Once a pad is plugged in, SDL's wait for events would wake every millisecond to look at it;
  // the loop updates the pads itself, once a pass (RunGameWindow), and the wait sleeps.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  OpenPadInput();
  const int shownScale = FittingScale(scale);
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE | (fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       kClientWidth * shownScale, kClientHeight * shownScale, flags);
  if (window == nullptr) CannotOpenWindow(SDL_GetError());
  CoverScreenWithoutWindowManager(window);
  SetWindowIcon(window);
  // Setting up the window's pixel buffer can take a good part of a second on a busy X server; do
  // it before the game's clock starts, so the first frame comes right after the creation steps.
  SDL_GetWindowSurface(window);

  RunGameWindow(window, shownScale, remembered, settingsPath);

  // The sound stops cleanly; then the process ends at once, and the X server closes the window
  // with the connection. The window is not destroyed first: SDL may still send a wake-up message
  // to it over a second connection, which would then name a window already gone, and Xlib's
  // default error handler turns that into exit code 1. The event threads still sleep or write
  // the world; _Exit ends them with the process, without running anything they might touch.
  CloseSoundCues();
  std::fflush(nullptr);
  std::_Exit(0);
}
