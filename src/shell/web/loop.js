// The page's loop (an emscripten JavaScript library; see page_seam.h): one timer at a time, set to
// when the game next has work; the tab's visibility; the first frame seen on the screen.
mergeInto(LibraryManager.library, {
  $PageLoop: {
    timer: 0,
    // Whether a key or a touch is waiting for the page; where the browser cannot say, one may be.
    inputWaiting: function() {
      var scheduling = navigator.scheduling;
      return !(scheduling && scheduling.isInputPending) || scheduling.isInputPending();
    },
    // Through Module, where a benchmark can wrap it.
    step: function() {
      Module['_web_turn']();
    },
    turn: function() {
      PageLoop.timer = 0;
      PageLoop.step();
      // The paint a tick asked for is due at once. Input that came during the tick goes first, as
      // in a window's queue, so then the paint waits for a timer of its own, behind the input;
      // with none waiting it is taken now, in the same task (a timer less for every frame).
      if (_web_paint_next() && !PageLoop.inputWaiting()) PageLoop.step();
      PageLoop.timer = setTimeout(PageLoop.turn, _web_wait_ms());
    },
    // New input may need a turn sooner (a repaint on showing the tab): run one now.
    turnSoon: function() {
      if (PageLoop.timer) clearTimeout(PageLoop.timer);
      PageLoop.timer = setTimeout(PageLoop.turn, 0);
    },
  },

  page_start_loop__deps: ['$PageLoop'],
  page_start_loop: function() {
    document.addEventListener('visibilitychange', function() {
      _web_visible(document.hidden ? 0 : 1);
      PageLoop.turnSoon();
    });
    PageLoop.turnSoon();
  },

  // Work that would hold back the first frame, or compete with its download, waits until the
  // frame is on the screen: after the animation frame callback (which comes just before the
  // browser draws), on a timer; in a hidden tab, which shows nothing, on a timer at once.
  page_watch_first_frame: function() {
    var shown = function() {
      setTimeout(_web_first_frame_shown, 0);
    };
    if (document.hidden) {
      shown();
    } else {
      requestAnimationFrame(shown);
    }
  },
});
