// The frame's pixels, and rows of pictures converted to them: the one inner loop of every frame.
// The software canvas draws the background and the sprites through these two calls.
#pragma once

#include <cstdint>

// A frame's rows run top-down, kSceneWidth pixels to a row. A pixel is one 32-bit word in the
// byte order the program's screen takes, so a finished frame goes there without a colour pass:
// 0x00RRGGBB (blue, green, red, 0 in memory) for SDL's surfaces and GDI's bitmaps, and in the
// browser (QUARVELINGDROME_PIXELS_RGBA) red, green, blue, 255 in memory, as a canvas's ImageData
// holds them. Code that makes a pixel goes through PixelRgb.
using Pixel = uint32_t;

#if defined(QUARVELINGDROME_PIXELS_RGBA)
constexpr bool kPixelsRgba = true;
#else
constexpr bool kPixelsRgba = false;
#endif

constexpr Pixel PixelRgb(uint8_t r, uint8_t g, uint8_t b) {
  if constexpr (kPixelsRgba) return Pixel{0xFF000000u} | Pixel{b} << 16 | Pixel{g} << 8 | Pixel{r};
  return Pixel{r} << 16 | Pixel{g} << 8 | Pixel{b};
}

// `count` pixels of a picture row (three bytes each, blue, green, red) to `dst`: all of them.
void CopyRowOpaque(Pixel* dst, const unsigned char* src, int32_t count);

// The same, leaving out pure red RGB(255, 0, 0), the sprites' transparent colour: `dst` keeps its
// pixel there. Near reds are drawn.
void CopyRowKeyed(Pixel* dst, const unsigned char* src, int32_t count);
