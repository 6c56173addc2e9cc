// The game window's state on SDL2 between two events, and the steps that the program's loop
// (RunGameWindow) takes on it: the one event handling of the Linux program, which its tests drive
// too, on a clock of their own.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "game/world.h"
#include "shell/controls/input_model.h"
#include "shell/controls/settings.h"
#include "shell/pump/game_loop.h"
#include "shell/sdl/pad_input.h"
#include "shell/sdl/scene_view.h"
#include "shell/soft/soft_canvas.h"

struct GameSession {
  SDL_Window* window = nullptr;
  BackBuffer* backBuffer = nullptr;  // where each frame is composed before it goes to the window
  GameLoop loop;
  SceneView view;
  InputModel input;  // every device's holds: the arrow keys polled, the pads, the fire's repeat
  // The settings as the player last left them (the command line's one-run choices aside): the
  // switches change mute and fullscreen here and raise settingsChanged, and the program's loop
  // carries the change out (the sound) and keeps it (the settings file).
  PlayerSettings settings;
  bool settingsChanged = false;
};

// The game window's creation steps at `now` (milliseconds of the caller's monotonic clock), for
// `world`, shown `scale` times the size.
void OpenGameSession(GameSession& session, SDL_Window* window, GameWorld& world,
                     BackBuffer& backBuffer, int scale, uint64_t now);

// One input or window event at `now`; false when the game is to end.
bool HandleGameEvent(GameSession& session, const SDL_Event& event, uint64_t now);

// One step at `now`: a held fire button's repeat, a paint, or a tick (the arrow keys read then).
// Returns 0 when it did one (take the waiting input, then step again), else when the next step is
// due (UINT64_MAX: only input).
uint64_t StepGameSession(GameSession& session, uint64_t now);
