// Stands on an X display as a window manager that never shows a window: it takes the redirection
// of every top-level window's map request, as a window manager does, and answers none. A program
// that waits for its window to be shown waits for ever.
//
//   x11_hold_maps      (DISPLAY names the display; runs until it is ended)
//
// Prints "holding" once it holds the display's map requests, then "map requested 0xID" for each
// request it takes, a line each as it comes.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

bool redirectRefused = false;

int NoteRefusal(Display*, XErrorEvent*) {
  redirectRefused = true;  // another client holds the redirection: a window manager runs
  return 0;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_hold_maps: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(NoteRefusal);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  if (redirectRefused) {
    std::fprintf(stderr, "x11_hold_maps: a window manager already runs on the display\n");
    return 1;
  }
  std::printf("holding\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapRequest) continue;
    std::printf("map requested 0x%lx\n", event.xmaprequest.window);
    std::fflush(stdout);
  }
}
