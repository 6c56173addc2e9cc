// The frame to the page's canvas. The software canvas composes the page's frames straight in the
// byte order a canvas's ImageData holds (red, green, blue, 255: QUARVELINGDROME_PIXELS_RGBA, set
// for the browser build), so frame.js copies the back buffer itself out of the WebAssembly memory,
// with no colour pass between.
#include "shell/web/page_seam.h"
#include "shell/web/web_shell.h"

static_assert(kPixelsRgba, "the page's canvas takes red, green, blue, alpha pixels");

void ShowFrame(const BackBuffer& frame) {
  page_show_frame(frame.data(), kSceneWidth, kSceneHeight);
}
