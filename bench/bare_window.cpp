// A bare SDL window that shows a picture at the game's paint rate, to set the game's processor time
// beside what merely showing a picture of that size costs (bench/big_screen_cpu.sh).
//
//   quarvelingdrome_bare_window MODE WIDTH HEIGHT [--fullscreen]
//
// MODE picture: a WIDTH x HEIGHT picture copied into the window surface each paint (the bare
//               window: what any program showing that many pixels pays);
//      scale:   an 800 x 600 picture scaled into the window surface by the game's own scaling
//               (scene_view.h), as the game shows its scene bigger;
//      texture: an 800 x 600 picture into a streaming texture of SDL's renderer, drawn scaled to
//               the window, nearest neighbour, 4:3 kept (the other way to show it bigger).
// The paints follow the game's message pump: one after each 30 ms and 50 ms tick, merged when
// both come together. The window is named "quarvelingdrome bare window".
#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "shell/pump/message_pump.h"
#include "shell/sdl/scene_view.h"

namespace {

uint64_t NowMs() {
  return SDL_GetTicks64();
}

// Stars on a night gradient: a picture with some detail, made once.
void PaintPicture(Pixel* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool star = ((x * 7919 + y * 104729) % 997) == 0;
      pixels[static_cast<size_t>(y) * width + x] =
          star ? PixelRgb(255, 255, 255)
               : PixelRgb(static_cast<uint8_t>(40 + 60 * y / height),
                          static_cast<uint8_t>(46 + 50 * y / height), 115);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s picture|scale|texture WIDTH HEIGHT [--fullscreen]\n", argv[0]);
    return 2;
  }
  const char* mode = argv[1];
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const bool fullscreen = argc > 4 && std::strcmp(argv[4], "--fullscreen") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // The game's default path to the X server: shared memory, no OpenGL texture behind the surface.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool texture = std::strcmp(mode, "texture") == 0;
  // The renderer draws with OpenGL on X11; a window made without it would be destroyed and made
  // anew when the renderer is created, under the feet of whoever found the first one.
  const Uint32 flags = (fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0}) |
                       (texture ? Uint32{SDL_WINDOW_OPENGL} : Uint32{0});
  SDL_Window* window = SDL_CreateWindow("quarvelingdrome bare window", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (window == nullptr) return 1;

  const bool scale = std::strcmp(mode, "scale") == 0;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* streaming = nullptr;
  if (texture) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) return 1;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    std::fprintf(stderr, "renderer: %s\n", info.name);
    SDL_RenderSetLogicalSize(renderer, kSceneWidth, kSceneHeight);  // 4:3 kept, black bars
    streaming = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  kSceneWidth, kSceneHeight);
    if (streaming == nullptr) return 1;
  }
  auto frame = std::make_unique<BackBuffer>();
  PaintPicture(frame->data(), kSceneWidth, kSceneHeight);
  std::vector<Pixel> picture(static_cast<size_t>(width) * height);
  PaintPicture(picture.data(), width, height);
  SceneView view;
  view.scale = width / kSceneWidth > 0 ? width / kSceneWidth : 1;

  MessagePump pump;
  SetPumpTimers(pump, NowMs());
  RequestRepaint(pump);
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    const uint64_t now = NowMs();
    const PumpStep step = NextPumpStep(pump, now);
    if (step.kind == PumpStepKind::ControlsTick || step.kind == PumpStepKind::ScrollTick) {
      RequestRepaint(pump);
      (*frame)[(now / 10) % frame->size()] ^= 0xFFFFFF;  // a frame is never quite the last one
      continue;
    }
    if (step.kind == PumpStepKind::Paint) {
      if (texture) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(streaming, nullptr, &pixels, &pitch) == 0) {
          for (int y = 0; y < kSceneHeight; ++y)
            std::memcpy(static_cast<char*>(pixels) + static_cast<size_t>(y) * pitch,
                        frame->data() + static_cast<size_t>(y) * kSceneWidth,
                        kSceneWidth * sizeof(Pixel));
          SDL_UnlockTexture(streaming);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, streaming, nullptr, nullptr);
        SDL_RenderPresent(renderer);
      } else if (scale) {
        PresentScaled(view, *frame, window);
      } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr && surface->format->BytesPerPixel == 4) {
          SDL_LockSurface(surface);
          const int rows = SDL_min(height, surface->h), columns = SDL_min(width, surface->w);
          for (int y = 0; y < rows; ++y)
            std::memcpy(
                static_cast<char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                picture.data() + static_cast<size_t>(y) * width, columns * sizeof(Pixel));
          SDL_UnlockSurface(surface);
          SDL_UpdateWindowSurface(window);
        }
      }
      continue;
    }
    const uint64_t wait = step.waitUntil - now;
    SDL_WaitEventTimeout(nullptr, wait > INT_MAX ? INT_MAX : static_cast<int>(wait));
  }
}
