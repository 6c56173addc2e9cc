// The frame to the page's canvas. The software canvas composes the page's frames straight in the
// byte order a canvas's ImageData holds (red, green, blue, 255: QUARVELINGDROME_PIXELS_RGBA, set
// for the browser build), so putImageData copies the back buffer itself out of the WebAssembly
// memory, with no colour pass between.
#include <emscripten/emscripten.h>

#include "shell/web/web_shell.h"

static_assert(kPixelsRgba, "the page's canvas takes red, green, blue, alpha pixels");

namespace {

// The ImageData is a view on the WebAssembly memory; it is made anew only when the memory has
// grown (which replaces its buffer). The page hears of its first frame (page.js makes the sound
// then). (clang-format would split JavaScript's !== operator.)
// clang-format off
EM_JS(void, PutFrame, (const void* rgba, int width, int height), {
  var canvas = document.getElementById('scene');
  if (!canvas) return;
  var page = Module.page || (Module.page = {});
  if (!page.context) page.context = canvas.getContext('2d', {alpha: false});
  if (!page.image || page.image.data.buffer !== HEAPU8.buffer || page.imageAt !== rgba) {
    page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                               width, height);
    page.imageAt = rgba;
  }
  page.context.putImageData(page.image, 0, 0);
  if (!page.firstShown) {
    page.firstShown = true;
    if (page.onFirstFrame) page.onFirstFrame();
  }
});
// clang-format on

}  // namespace

void ShowFrame(const BackBuffer& frame) {
  PutFrame(frame.data(), kSceneWidth, kSceneHeight);
}
