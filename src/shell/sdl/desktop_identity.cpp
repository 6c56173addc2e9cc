// How a desktop knows the game's window: the window class its desktop entry names
// (StartupWMClass) and the flyer icon on the window, so a task bar or a window switcher shows the
// launcher's icon and one entry for both.
#include <cstdlib>

#include "shell/sdl/sdl_shell.h"

// The 64-pixel flyer icon, res/icon_64.bmp (32 bits with alpha), embedded at build time.
extern const unsigned char kWindowIconBmp[];
extern const std::size_t kWindowIconBmpSize;

void NameWindowClass() {
  // SDL's X11 and Wayland drivers read the class (the Wayland app id) when the video starts. The
  // desktop entry's own id, so the desktop ties the window to it; a class the user set in the
  // environment stands.
  setenv("SDL_VIDEO_X11_WMCLASS", QUARVELINGDROME_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", QUARVELINGDROME_APP_ID, 0);
}

void SetWindowIcon(SDL_Window* window) {
  SDL_RWops* bytes = SDL_RWFromConstMem(kWindowIconBmp, static_cast<int>(kWindowIconBmpSize));
  SDL_Surface* icon = bytes != nullptr ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (icon == nullptr) return;  // the window keeps the desktop's default icon
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}
