// The Linux program's loop: the waiting input, then the game window's next step, else a sleep
// until the next step is due or an event comes (see game_session.h). A switch the player pressed
// (mute, fullscreen) is carried out and written to the settings file right after its event.
// Between steps the sound device is opened for a cue and closed after silence (ServeSoundCues),
// on this same thread. A SIGINT or SIGTERM ends the loop at its next pass, at most a controls tick
// away.
//
// The pads are looked at once a pass, before the input is taken: SDL does not do it while it
// waits (SDL_HINT_AUTO_UPDATE_JOYSTICKS is off), since it would then wake every millisecond while
// a pad is plugged in. A pass comes at least once a controls tick, so a press is taken within one.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "shell/sdl/game_session.h"
#include "shell/sdl/sdl_shell.h"
#include "shell/sdl/settings_file.h"

namespace {

// Whether the loop runs, so that it takes SIGINT and SIGTERM; and whether one came since. Lock-free
// atomics: the signal handler, on whichever thread the signal lands, reads and writes them.
std::atomic<bool> loopTakesStop{false};
std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int) {
  if (!loopTakesStop.load(std::memory_order_relaxed)) _exit(0);  // async-signal-safe
  stopAsked.store(true, std::memory_order_relaxed);
}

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

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);  // the loop sees the stop at its next pass, a tick away at most
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction was {};
    // One the process was started ignoring (a background job's SIGINT) stays ignored, as SDL's
    // own handler leaves it.
    if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void RunGameWindow(SDL_Window* window, int scale, const PlayerSettings& remembered,
                   const std::string& settingsPath) {
  GameSession session;
  session.settings = remembered;
  OpenGameSession(session, window, gameWorld, backBuffer, scale, MonotonicMs());
  loopTakesStop.store(true, std::memory_order_relaxed);
  for (;;) {
    SDL_JoystickUpdate();  // the pads' presses and moves, as events
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!HandleEvent(session, event, settingsPath)) return;
    }
    if (stopAsked.load(std::memory_order_relaxed)) return;
    const uint64_t now = MonotonicMs();
    const uint64_t due = StepGameSession(session, now);
    const uint64_t soundDue = ServeSoundCues(now);  // later than now
    if (due == 0) continue;
    const uint64_t wait = SDL_min(due, soundDue) - now;  // at least 1: a step waits only for later
    const int timeout = wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
    if (SDL_WaitEventTimeout(&event, timeout) && !HandleEvent(session, event, settingsPath)) return;
  }
}
