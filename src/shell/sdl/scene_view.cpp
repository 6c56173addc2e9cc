// The scene scaled into the window surface, nearest neighbour (see scene_view.h).
//
// Each shown pixel takes the frame pixel its centre falls in; the shown rows that take the same
// frame row are written together. Where the processor has SSSE3, four shown pixels at a time come
// from one load of four frame pixels and one byte shuffle, which serves any enlargement (four
// shown pixels then never take more than four neighbouring frame pixels); pixel by pixel, a row
// cost several times what copying it costs (bench/game_vs_bare_cpu.sh). The black
// around the scene is painted once for each window surface: it stays there. Measured beside SDL's
// renderer with a streaming texture (bench/big_screen_cpu.sh: without a GPU that renderer
// rasterises in software, some 30 % of a core against 4 % for this), and it keeps the one path to
// the X server that the default takes.
#include "shell/sdl/scene_view.h"

#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUARVELINGDROME_SHUFFLE_ROWS 1
#endif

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

// The groups of four for the shown columns `column[0 .. width-1]`, as long as each group's four
// frame pixels lie within four neighbours inside the row; the columns after them go one by one.
void MakeGroups(std::vector<ColumnGroup>& groups, const int32_t* column, int32_t width) {
  groups.clear();
  for (int32_t x = 0; x + 4 <= width; x += 4) {
    ColumnGroup group{column[x], {}};
    if (column[x + 3] - group.first > 3 || group.first + 4 > kSceneWidth) break;
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t byte = (column[x + k] - group.first) * 4;
      for (int32_t b = 0; b < 4; ++b)
        group.shuffle[k * 4 + b] = static_cast<uint8_t>(byte + b);
    }
    groups.push_back(group);
  }
}

#ifdef QUARVELINGDROME_SHUFFLE_ROWS
__attribute__((target("ssse3"))) void ShuffleGroups(unsigned char* target, ptrdiff_t pitch,
                                                    int32_t copies, const Pixel* source,
                                                    const ColumnGroup* groups, size_t count) {
  for (size_t g = 0; g < count; ++g, target += 4 * sizeof(Pixel)) {
    const __m128i pixels =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + groups[g].first));
    const __m128i pick = _mm_loadu_si128(reinterpret_cast<const __m128i*>(groups[g].shuffle));
    const __m128i shown = _mm_shuffle_epi8(pixels, pick);
    for (int32_t copy = 0; copy < copies; ++copy)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + copy * pitch), shown);
  }
}
const bool kHasShuffle = __builtin_cpu_supports("ssse3");
#endif

// `copies` shown rows alike, one under the other from `target` (`pitch` bytes apart), from the
// frame's row `source`: by the groups where they serve, then pixel by pixel.
void ScaleRows(const SceneView& view, unsigned char* target, ptrdiff_t pitch, int32_t copies,
               const Pixel* source, const int32_t* column, int32_t width) {
  int32_t x = 0;
#ifdef QUARVELINGDROME_SHUFFLE_ROWS
  if (kHasShuffle) {
    ShuffleGroups(target, pitch, copies, source, view.groups.data(), view.groups.size());
    x = static_cast<int32_t>(view.groups.size()) * 4;
  }
#endif
  for (int32_t copy = 0; copy < copies; ++copy) {
    Pixel* row = reinterpret_cast<Pixel*>(target + copy * pitch);
    for (int32_t at = x; at < width; ++at)
      row[at] = source[column[at]];
  }
}

// The scene into a 32-bit 0x00RRGGBB window surface: each frame row into the shown rows that take
// it, at once.
void ScaleInto(SceneView& view, const BackBuffer& frame, SDL_Surface* surface,
               const SDL_Rect& scene, const SDL_Rect& shown) {
  MapPlaces(view.columns, scene.w, kSceneWidth);
  MapPlaces(view.rows, scene.h, kSceneHeight);
  auto* base = static_cast<unsigned char*>(surface->pixels);
  const int32_t firstColumn = shown.x - scene.x, firstRow = shown.y - scene.y;
  const int32_t* column = view.columns.data() + firstColumn;
  if (view.groupsScene != scene.w || view.groupsFrom != firstColumn ||
      view.groupsWidth != shown.w) {
    MakeGroups(view.groups, column, shown.w);
    view.groupsScene = scene.w;
    view.groupsFrom = firstColumn;
    view.groupsWidth = shown.w;
  }
  const int32_t* row = view.rows.data() + firstRow;
  for (int32_t y = 0; y < shown.h;) {
    int32_t copies = 1;
    while (y + copies < shown.h && row[y + copies] == row[y])
      ++copies;
    ScaleRows(view,
              base + static_cast<size_t>(shown.y + y) * surface->pitch +
                  static_cast<size_t>(shown.x) * sizeof(Pixel),
              surface->pitch, copies, frame.data() + static_cast<size_t>(row[y]) * kSceneWidth,
              column, shown.w);
    y += copies;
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
  if (view.blackPixels != surface->pixels || !SDL_RectEquals(&view.blackClient, &client) ||
      !SDL_RectEquals(&view.blackAround, &shown)) {
    FillBlack(surface, shown);  // a new surface, or the scene moved in it
    view.blackPixels = surface->pixels;
    view.blackClient = client;
    view.blackAround = shown;
  }
  SDL_UpdateWindowSurface(window);
}

void ToggleFullscreen(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, IsFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
