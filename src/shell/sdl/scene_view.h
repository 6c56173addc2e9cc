// How the finished 800 x 600 frame is shown bigger: scaled N times at the client origin of a
// window N times the size, or fitted to the whole screen. Everything here happens after the frame
// is made; the rules and the canvas never learn how big the scene is shown.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "shell/soft/soft_canvas.h"

// Four shown pixels side by side, taken from the frame's row by one byte shuffle: from the four
// frame pixels at `first`, the ones `shuffle` picks (see ScaleInto).
struct ColumnGroup {
  int32_t first;
  uint8_t shuffle[16];
};

struct SceneView {
  int scale = 1;                 // the window's scene: N times 800 x 600 at the client origin
  std::vector<int32_t> columns;  // for each column of the shown scene, the frame's column
  std::vector<int32_t> rows;     // for each row of the shown scene, the frame's row
  // The shown row, four pixels a group from its first shown column on, while groups can do it;
  // made for a scene so wide, and for the shown columns from groupsFrom on, groupsWidth of them.
  std::vector<ColumnGroup> groups;
  int32_t groupsScene = -1, groupsFrom = -1, groupsWidth = -1;
  // The window surface whose black around the scene is painted (nullptr: none), its size, and
  // where the scene stood in it: the black stays there from one frame to the next.
  const void* blackPixels = nullptr;
  SDL_Rect blackClient{}, blackAround{};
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
