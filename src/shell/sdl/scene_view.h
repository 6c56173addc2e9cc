// How the finished 800 x 600 frame is shown bigger: scaled N times at the client origin of a
// window N times the size, or fitted to the whole screen. Everything here happens after the frame
// is made; the rules and the canvas never learn how big the scene is shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "shell/soft/soft_canvas.h"

struct SceneView {
  int scale = 1;                 // the window's scene: N times 800 x 600 at the client origin
  std::vector<int32_t> columns;  // for each column of the shown scene, the frame's column
  std::vector<int32_t> rows;     // for each row of the shown scene, the frame's row
};

// Where the scene stands in a client area of `width` x `height`: in fullscreen the largest 4:3
// rectangle that fits, centred; in a window N times 800 x 600 at the client origin (clipped by
// the client area when the window is smaller).
SDL_Rect SceneRect(const SceneView& view, bool fullscreen, int width, int height);

// Whether the frame goes to the window as it is (1x, windowed): the program's default path.
bool ShowsPlainScene(const SceneView& view, SDL_Window* window);

// Copies `frame` into the window surface scaled into its SceneRect, nearest neighbour (every
// pixel of the scene a crisp block), black around it, and shows the window surface.
void PresentScaled(SceneView& view, const BackBuffer& frame, SDL_Window* window);

// Fullscreen on the desktop's resolution, or back to the window as it was.
void ToggleFullscreen(SDL_Window* window);
