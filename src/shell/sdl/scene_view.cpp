// The scene scaled into the window surface, nearest neighbour (see scene_view.h).
//
// Each shown pixel takes the frame pixel its centre falls in; a shown row that takes the same frame
// row as the row above is a copy of it. Measured beside SDL's renderer with a streaming texture
// (bench/big_screen_cpu.sh: without a GPU that renderer rasterises in software, some 30 % of a
// core against 4 % for this), scaling costs the game no more than a bare window showing a picture
// of the same size costs, and it keeps the one path to the X server that the default takes.
#include "shell/sdl/scene_view.h"

#include <cstring>

namespace {

constexpr int kAspectWidth = 4, kAspectHeight = 3;

bool IsFullscreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// For each of `shown` places, the frame's index (of `frameSize`) at its centre.
void MapPlaces(std::vector<int32_t>& map, int32_t shown, int32_t frameSize) {
  if (static_cast<int32_t>(map.size()) == shown) return;
  map.resize(static_cast<size_t>(shown));
  for (int32_t i = 0; i < shown; ++i)
    map[static_cast<size_t>(i)] =
        static_cast<int32_t>((int64_t{2} * i + 1) * frameSize / (int64_t{2} * shown));
}

void FillBlack(SDL_Surface* surface, const SDL_Rect& shown) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  // Above, below, left and right of the part of the scene that is in the client area.
  const SDL_Rect bars[] = {
      {0, 0, surface->w, shown.y},
      {0, shown.y + shown.h, surface->w, surface->h - shown.y - shown.h},
      {0, shown.y, shown.x, shown.h},
      {shown.x + shown.w, shown.y, surface->w - shown.x - shown.w, shown.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

// The scene into a 32-bit 0x00RRGGBB window surface, row by row.
void ScaleInto(SceneView& view, const BackBuffer& frame, SDL_Surface* surface,
               const SDL_Rect& scene, const SDL_Rect& shown) {
  MapPlaces(view.columns, scene.w, kSceneWidth);
  MapPlaces(view.rows, scene.h, kSceneHeight);
  auto* base = static_cast<unsigned char*>(surface->pixels);
  const int32_t firstColumn = shown.x - scene.x, firstRow = shown.y - scene.y;
  const size_t rowBytes = static_cast<size_t>(shown.w) * sizeof(Pixel);
  int32_t previous = -1;
  for (int32_t y = 0; y < shown.h; ++y) {
    auto* target =
        reinterpret_cast<Pixel*>(base + static_cast<size_t>(shown.y + y) * surface->pitch) +
        shown.x;
    const int32_t frameRow = view.rows[static_cast<size_t>(firstRow + y)];
    if (frameRow == previous) {
      std::memcpy(target, reinterpret_cast<const unsigned char*>(target) - surface->pitch,
                  rowBytes);
      continue;
    }
    previous = frameRow;
    const Pixel* source = frame.data() + static_cast<size_t>(frameRow) * kSceneWidth;
    const int32_t* column = view.columns.data() + firstColumn;
    for (int32_t x = 0; x < shown.w; ++x)
      target[x] = source[column[x]];
  }
}

}  // namespace

SDL_Rect SceneRect(const SceneView& view, bool fullscreen, int width, int height) {
  if (!fullscreen) return {0, 0, kSceneWidth * view.scale, kSceneHeight * view.scale};
  // The largest 4:3 rectangle: full height when the screen is wider than 4:3, else full width.
  int w = width, h = height;
  if (int64_t{width} * kAspectHeight > int64_t{height} * kAspectWidth) {
    w = height * kAspectWidth / kAspectHeight;
  } else {
    h = width * kAspectHeight / kAspectWidth;
  }
  return {(width - w) / 2, (height - h) / 2, w, h};
}

bool ShowsPlainScene(const SceneView& view, SDL_Window* window) {
  return view.scale == 1 && !IsFullscreen(window);
}

void PresentScaled(SceneView& view, const BackBuffer& frame, SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // anew each frame: a resize replaces it
  if (surface == nullptr) return;
  const SDL_Rect scene = SceneRect(view, IsFullscreen(window), surface->w, surface->h);
  const SDL_Rect client{0, 0, surface->w, surface->h};
  SDL_Rect shown;
  if (!SDL_IntersectRect(&scene, &client, &shown)) shown = {0, 0, 0, 0};
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (shown.w > 0) ScaleInto(view, frame, surface, scene, shown);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Any other window format: SDL converts and scales as it copies, nearest neighbour too.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(frame.data()), kSceneWidth, kSceneHeight, 32,
        kSceneWidth * sizeof(Pixel), SDL_PIXELFORMAT_RGB888);
    if (source != nullptr) {
      SDL_Rect target = scene;
      SDL_BlitScaled(source, nullptr, surface, &target);
      SDL_FreeSurface(source);
    }
  }
  FillBlack(surface, shown);
  SDL_UpdateWindowSurface(window);
}

void ToggleFullscreen(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, IsFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
