// The game window's events on SDL2: keys, pads, window events and the copy to the window.
//
// One thread does everything, as the Windows message loop does: input events first, then the
// game loop's step (shell/pump/game_loop.h: a pending paint, else a due tick), else a wait for the
// next event or the next due tick. There are no SDL timers: the pump says when each tick is due,
// and RunGameWindow sleeps until then.
#include "shell/sdl/game_session.h"

namespace {

// The arrow keys as SDL's keyboard state has them now; updated by the event pumping.
ArrowKeys KeyboardArrows() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  return {keys[SDL_SCANCODE_UP] != 0, keys[SDL_SCANCODE_DOWN] != 0, keys[SDL_SCANCODE_LEFT] != 0,
          keys[SDL_SCANCODE_RIGHT] != 0};
}

// The scene, 800 x 600, at the client origin; the rest of a larger client area black.
void PresentToWindow(const BackBuffer& frame, SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // anew each frame: a resize replaces it
  if (surface == nullptr) return;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    // The canvas's own layout, 0x00RRGGBB in 32 bits: one copy.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    Present(frame, {static_cast<Pixel*>(surface->pixels),
                    surface->pitch / static_cast<int32_t>(sizeof(Pixel)), surface->w, surface->h});
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Any other window format: SDL converts the frame as it copies it.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(frame.data()), kSceneWidth, kSceneHeight, 32,
        kSceneWidth * sizeof(Pixel), SDL_PIXELFORMAT_RGB888);
    if (source != nullptr) {
      SDL_BlitSurface(source, nullptr, surface, nullptr);
      SDL_FreeSurface(source);
    }
  }
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  if (surface->w > kSceneWidth) {
    const SDL_Rect right{kSceneWidth, 0, surface->w - kSceneWidth, surface->h};
    SDL_FillRect(surface, &right, black);
  }
  if (surface->h > kSceneHeight) {
    const SDL_Rect below{0, kSceneHeight, SDL_min(surface->w, kSceneWidth),
                         surface->h - kSceneHeight};
    SDL_FillRect(surface, &below, black);
  }
  SDL_UpdateWindowSurface(window);
}

// The frame drawn straight into the window surface where that has the back buffer's own layout
// (a window the scene's size, 32-bit 0x00RRGGBB, its rows side by side), as the default window
// has: a paint then makes no copy of the frame. Returns whether it did.
bool PaintIntoWindow(GameLoop& loop, SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // anew each frame: a resize replaces it
  if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
      surface->w != kSceneWidth || surface->h != kSceneHeight ||
      surface->pitch != kSceneWidth * static_cast<int>(sizeof(Pixel)) || SDL_MUSTLOCK(surface))
    return false;
  PaintGameFrame(loop, static_cast<Pixel*>(surface->pixels));
  SDL_UpdateWindowSurface(window);
  return true;
}

// A minimised window has no client area to paint, so, as on Windows, its repaint requests are
// dropped and its frames stop until it is restored.
void NoteMinimised(GameLoop& loop, SDL_Window* window) {
  loop.minimised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

// The keys the model answers to, by SDL's key codes. F11 and Alt+Enter (either Enter) switch
// fullscreen, M the sound; neither reaches the game. The arrows are not among them: the controls
// tick reads them from the keyboard's state, as Windows does.
InputKey KeyOf(const SDL_Keysym& key) {
  if (key.sym == SDLK_SPACE) return InputKey::Space;
  if (key.sym == SDLK_F11) return InputKey::Fullscreen;
  if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0)
    return InputKey::Fullscreen;
  if (key.sym == SDLK_m && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0)
    return InputKey::Mute;
  return InputKey::Other;
}

// Carries out what an input asks of the window: space key-downs to the game; the switches, each
// noted in the player's settings (mute is the program's to carry out: see settingsChanged).
void CarryOut(GameSession& session, const InputAction& action) {
  for (int i = 0; i < action.spaceDowns; ++i)
    SpaceKeyDown(session.loop, action.altHeld);
  if (action.toggleFullscreen) {
    ToggleFullscreen(session.window);
    session.settings.fullscreen = (SDL_GetWindowFlags(session.window) & SDL_WINDOW_FULLSCREEN) != 0;
    session.settingsChanged = true;
  }
  if (action.toggleMute) {
    session.settings.muted = !session.settings.muted;
    session.settingsChanged = true;
  }
}

}  // namespace

void OpenGameSession(GameSession& session, SDL_Window* window, GameWorld& world,
                     BackBuffer& backBuffer, int scale, uint64_t now) {
  session.window = window;
  session.backBuffer = &backBuffer;
  session.view.scale = scale;
  OpenGameLoop(session.loop, world, kGameResources, now);
}

bool HandleGameEvent(GameSession& session, const SDL_Event& event, uint64_t now) {
  GameLoop& loop = session.loop;
  switch (event.type) {
    case SDL_QUIT:  // the window closed
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      CarryOut(session, KeyDown(session.input, KeyOf(key), (key.mod & KMOD_ALT) != 0,
                                event.key.repeat != 0, now));
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          session.view.blackPixels = nullptr;  // SDL makes the window surface anew
          [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          NoteMinimised(loop, session.window);
          RequestLoopRepaint(loop);
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Elsewhere the pads' and keys' releases never come: all of it counts as let go.
          ReleaseAll(session.input);
          return true;
        default:
          return true;
      }
    default:  // the pads; key-ups, text input, the mouse: nothing
      CarryOut(session, HandlePadEvent(session.input, event, now));
      return true;
  }
}

uint64_t StepGameSession(GameSession& session, uint64_t now) {
  GameLoop& loop = session.loop;
  const InputAction repeat = TakeFireRepeat(session.input, now);
  if (repeat.spaceDowns > 0) {  // a held fire button, as a held space bar repeats
    CarryOut(session, repeat);
    return 0;
  }
  NoteMinimised(loop, session.window);
  SetKeyArrows(session.input, KeyboardArrows());
  const LoopStep step = StepGameLoop(loop, now, HeldArrows(session.input));
  if (step.kind == LoopStepKind::Tick) return 0;
  if (step.kind == LoopStepKind::Paint) {
    if (!ShowsPlainScene(session.view, session.window)) {
      PaintGameFrame(loop, *session.backBuffer);
      PresentScaled(session.view, *session.backBuffer, session.window);
    } else if (!PaintIntoWindow(loop, session.window)) {
      PaintGameFrame(loop, *session.backBuffer);
      PresentToWindow(*session.backBuffer, session.window);
    }
    return 0;
  }
  return SDL_min(step.waitUntil, NextFireRepeat(session.input));
}
