// Fullscreen on an X display without a window manager: the program covers the screen itself.
//
// SDL carries out fullscreen on X by asking the window manager (_NET_WM_STATE_FULLSCREEN) and
// takes the window for as big as the screen from then on. With no window manager nobody answers:
// the window keeps the size it was made with, and the scene, fitted to the whole screen, shows cut
// off in it. Where no window manager announces itself (_NET_SUPPORTING_WM_CHECK on the root
// window), the window is moved and sized to cover its display, which a bare X server does at once.
#include <SDL_syswm.h>

#include "shell/sdl/sdl_shell.h"

namespace {

bool WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;  // no client ever named it
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool announced =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return announced;
}

}  // namespace

void CoverScreenWithoutWindowManager(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  if (WindowManagerRuns(display)) return;
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
  XMoveResizeWindow(display, info.info.x11.window, screen.x, screen.y,
                    static_cast<unsigned>(screen.w), static_cast<unsigned>(screen.h));
  XFlush(display);
}
