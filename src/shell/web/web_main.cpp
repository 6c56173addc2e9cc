// The browser page's game: the game loop on the page's timers, and the tab's visibility.
//
// main runs the game window's creation steps and hands over to the page's loop (loop.js), which
// calls web_turn on a timer. web_turn and the space key first resume the timed events that are
// due, as threads that woke in time would have run before the paint or the shot; the arrows only
// set what the next controls tick will see.
//
// Pacing: timers, not animation frames. The game's pace is the message pump's (a 30 ms controls
// tick, a 50 ms scroll tick, merged repaints, one frame a paint), so the page sleeps exactly until
// the pump's next due tick, the next routine's deadline or a held fire button's next repeat, as the
// Linux program's event wait does, and paints as soon as the pump says so; the browser shows the
// canvas on its next refresh. Animation frames would run at the display's rate (60 to 144 a
// second), waking the page twice as often as the game has frames for nothing, and they stop
// altogether in a hidden tab, where the game's clock and its timed events must go on; timers go on
// there too (the browser slows them to about one a second, and the pump then gives one tick a
// timer, as a busy Windows queue does).
#include <emscripten/emscripten.h>

#include <algorithm>

#include "game/world.h"
#include "shell/pump/game_loop.h"
#include "shell/web/page_seam.h"
#include "shell/web/web_shell.h"

namespace {

// The one world of the page, alive until the page closes; the routines hold it too.
GameWorld gameWorld;
BackBuffer backBuffer;
GameLoop gameLoop;

// When web_turn wants to run next, on the page's clock.
uint64_t nextTurnAt = 0;

bool firstFramePut = false;

}  // namespace

extern "C" {

// The pads read, due routines and the held fire, then one step of the game loop: a paint, a tick,
// or the time to wait. After a tick the next turn is due at once, once the page has had any input
// waiting, so that input behind a tick comes ahead of the paint it asked for, as in a window's
// queue (loop.js takes it in the same task when no input waits); after a paint it comes when the
// next tick, routine or fire repeat is due, at once if one already is.
EMSCRIPTEN_KEEPALIVE void web_turn() {
  ReadPagePads();
  RunDueRoutines(PageNowMs());
  const uint64_t now = PageNowMs();
  HandHeldFire(now);
  const LoopStep step = StepGameLoop(gameLoop, now, PageHeldArrows());
  if (step.kind == LoopStepKind::Tick) {
    nextTurnAt = 0;
    return;
  }
  if (step.kind == LoopStepKind::Paint) {
    PaintGameFrame(gameLoop, backBuffer);
    ShowFrame(backBuffer);
    if (!firstFramePut) {
      firstFramePut = true;
      page_watch_first_frame();
    }
    RunDueRoutines(PageNowMs());
    // A paint is mostly followed by a wait: set it now, rather than with one more turn (a timer
    // less for every frame).
    // (Asked without taking a step, which would run a due tick before the page had its input.)
    nextTurnAt = std::min(NextPumpWork(gameLoop.pump, PageNowMs()), NextRoutineDue());
    return;
  }
  nextTurnAt = std::min(step.waitUntil, NextRoutineDue());
}

// Whether the next turn is the paint a tick asked for (never in a hidden tab, which paints
// nothing: there the next turn is the next tick, one a timer).
EMSCRIPTEN_KEEPALIVE int web_paint_next() {
  return gameLoop.pump.paintPending ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_wait_ms() {
  const uint64_t now = PageNowMs();
  const uint64_t due = std::min(nextTurnAt, NextPageFire());
  if (due <= now) return 0;
  return static_cast<int>(std::min<uint64_t>(due - now, 60000));
}

// A hidden tab paints nothing, as a minimised window; shown again, it needs a repaint.
EMSCRIPTEN_KEEPALIVE void web_visible(int visible) {
  if (visible == 0) ReleasePageInput();
  gameLoop.minimised = visible == 0;
  if (visible != 0) RequestLoopRepaint(gameLoop);
}

EMSCRIPTEN_KEEPALIVE void web_first_frame_shown() {
  page_prepare_sound();
  page_keep_offline();
}

}  // extern "C"

int main() {
  LoadPageSettings();
  page_start_layout();
  page_start_offline();
  OpenGameLoop(gameLoop, gameWorld, kGameResources, PageNowMs());
  StartPageInput(gameLoop);
  page_start_input();
  page_start_loop();
  return 0;
}
