// The Linux program's loop: the waiting input, then the game window's next step, else a sleep
// until the next step is due or an event comes (see game_session.h). A switch the player pressed
// (mute, fullscreen) is carried out and written to the settings file right after its event.
#include <climits>

#include "shell/sdl/game_session.h"
#include "shell/sdl/sdl_shell.h"
#include "shell/sdl/settings_file.h"

namespace {

// The one world of the program, alive until the process ends; the event threads hold it too.
GameWorld gameWorld;

// Where each frame is composed before it goes to the window.
BackBuffer backBuffer;

// One event, then what a switch changed: the sound on or off, the settings kept.
bool HandleEvent(GameSession& session, const SDL_Event& event, const std::string& settingsPath) {
  if (!HandleGameEvent(session, event, MonotonicMs())) return false;
  if (!session.settingsChanged) return true;
  session.settingsChanged = false;
  SetCuesMuted(session.settings.muted);
  if (!settingsPath.empty()) SaveSettingsFile(settingsPath, session.settings);
  return true;
}

}  // namespace

void RunGameWindow(SDL_Window* window, int scale, const PlayerSettings& remembered,
                   const std::string& settingsPath) {
  GameSession session;
  session.settings = remembered;
  OpenGameSession(session, window, gameWorld, backBuffer, scale, MonotonicMs());
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!HandleEvent(session, event, settingsPath)) return;
    }
    const uint64_t now = MonotonicMs();
    const uint64_t due = StepGameSession(session, now);
    if (due == 0) continue;
    const uint64_t wait = due - now;  // at least 1: a step waits only for later
    const int timeout = wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
    if (SDL_WaitEventTimeout(&event, timeout) && !HandleEvent(session, event, settingsPath)) return;
  }
}
