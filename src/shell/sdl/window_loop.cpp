// The Linux program's loop: the waiting input, then the game window's next step, else a sleep
// until the next step is due or an event comes (see game_session.h). Between steps the sound
// device is opened for a cue and closed after silence (ServeSoundCues), on this same thread.
//
// The pads are looked at once a pass, before the input is taken: SDL does not do it while it
// waits (SDL_HINT_AUTO_UPDATE_JOYSTICKS is off), since it would then wake every millisecond while
// a pad is plugged in. A pass comes at least once a controls tick, so a press is taken within one.
#include <climits>

#include "shell/sdl/game_session.h"
#include "shell/sdl/sdl_shell.h"

namespace {

// The one world of the program, alive until the process ends; the event threads hold it too.
GameWorld gameWorld;

// Where each frame is composed before it goes to the window.
BackBuffer backBuffer;

}  // namespace

void RunGameWindow(SDL_Window* window, int scale) {
  GameSession session;
  OpenGameSession(session, window, gameWorld, backBuffer, scale, MonotonicMs());
  for (;;) {
    SDL_JoystickUpdate();  // the pads' presses and moves, as events
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!HandleGameEvent(session, event, MonotonicMs())) return;
    }
    const uint64_t now = MonotonicMs();
    const uint64_t due = StepGameSession(session, now);
    const uint64_t soundDue = ServeSoundCues(now);  // later than now
    if (due == 0) continue;
    const uint64_t wait = SDL_min(due, soundDue) - now;  // at least 1: a step waits only for later
    const int timeout = wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
    if (SDL_WaitEventTimeout(&event, timeout) && !HandleGameEvent(session, event, MonotonicMs()))
      return;
  }
}
