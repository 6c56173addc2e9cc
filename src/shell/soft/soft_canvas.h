// The software frame canvas: one frame composed in an 800 x 600 pixel buffer, then copied whole
// to its target. Used by the Linux program, the browser page and the tests.
//
// Every picture is read from the resource table at the moment it is drawn; nothing of a picture
// survives its frame, but for the background where the caller keeps it converted
// (BackgroundPixels). The back buffer is the caller's, so a frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "game/platform.h"
#include "shell/soft/bitmap.h"
#include "shell/soft/pixel_rows.h"
#include "shell/soft/resource_table.h"

// The pixels of one frame.
using BackBuffer = std::array<Pixel, size_t{kSceneWidth} * kSceneHeight>;

constexpr Pixel kLabelInk = PixelRgb(255, 255, 255);
constexpr Pixel kLabelBox = PixelRgb(42, 46, 115);

// The background picture in frame pixels, converted from its 24-bit rows at its first frame and
// kept for the frames after it: the background pass then copies rows of pixels as they are,
// rather than converting every pixel of the scene again, the most a frame spends anywhere. Kept by
// whoever paints frame after frame over the same constant resources (the game loop); they are
// converted again whenever the background comes from other bytes.
struct BackgroundPixels {
  const unsigned char* from = nullptr;  // the picture's first row they were converted from
  std::unique_ptr<BackBuffer> pixels;
};

struct FrameCanvas {
  ResourceTable resources;
  Pixel* pixels = nullptr;                 // the back buffer
  BackgroundPixels* background = nullptr;  // the caller's kept background, if it keeps one
  BitmapView batchPicture;                 // the picture of the open SpriteBatch; width 0 if none
  char labelText[kLabelTextSize];
};

// Where Present copies a frame: `pitch` pixels from one row to the next.
struct PixelTarget {
  Pixel* pixels;
  int32_t pitch;
  int32_t width;
  int32_t height;
};

// Opens a canvas for one frame on `backBuffer`, drawing pictures from `resources`, and the
// background from `kept` where the caller keeps one. What the buffer holds beforehand never shows:
// DrawBackground covers all of it.
void OpenFrameCanvas(FrameCanvas& canvas, ResourceTable resources, BackBuffer& backBuffer,
                     BackgroundPixels* kept = nullptr);

// The same on `pixels`, 800 x 600 laid out as a back buffer's, row after row: a shell's own
// memory of that layout (a window surface of the scene's size), drawn into without a copy.
void OpenFrameCanvas(FrameCanvas& canvas, ResourceTable resources, Pixel* pixels,
                     BackgroundPixels* kept = nullptr);

// Copies a finished frame whole to the target's origin in one pass, after its canvas is released;
// the target clips.
void Present(const BackBuffer& frame, const PixelTarget& target);

// Ends the frame: the canvas lets go of its buffer and pictures.
void ReleaseFrameCanvas(FrameCanvas& canvas);
