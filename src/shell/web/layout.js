// The page's layout and its buttons (an emscripten JavaScript library; see page_seam.h). The boxes
// are the style sheet's; this file only switches the classes it lays the page out by: `touch` on
// the body from the first touch (never for a mouse or a pen: the touch controls then show), and
// `smooth` on the scene while it is shown smaller than its 800 x 600 pixels (scaled down smoothly;
// at 1:1 and above its pixels stay crisp). It also wires the fullscreen and speaker buttons, and
// keeps the page from scrolling or zooming under the game.
mergeInto(LibraryManager.library, {
  $PageLayout: {
    fullscreenElement: function() {
      return document.fullscreenElement || document.webkitFullscreenElement || null;
    },
    requestFullscreen: function() {
      var root = document.documentElement;
      return root.requestFullscreen || root.webkitRequestFullscreen;
    },
    canFullscreen: function() {
      return !!(PageLayout.requestFullscreen() &&
                (document.fullscreenEnabled || document.webkitFullscreenEnabled));
    },
    toggleFullscreen: function() {
      if (!PageLayout.canFullscreen()) return;
      if (PageLayout.fullscreenElement()) {
        var exit = document.exitFullscreen || document.webkitExitFullscreen;
        var left = exit.call(document);
        if (left && left.catch) left.catch(function() {});
        return;
      }
      // Only a press the browser counts as the player's may enter (a pad's is not always one).
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      var entered = PageLayout.requestFullscreen().call(document.documentElement,
          {navigationUI: 'hide'});
      if (entered && entered.then) {
        entered.then(function() {
          // A phone turns to landscape where it lets a fullscreen page ask.
          if (screen.orientation && screen.orientation.lock) {
            screen.orientation.lock('landscape').catch(function() {});
          }
        }, function() {});
      }
    },
    focusScene: function() {
      var scene = document.getElementById('scene');
      if (scene) scene.focus({preventScroll: true});  // keys back to the game
    },

    // The controls appear with the first touch anywhere, never for a mouse or a pen. The page
    // makes room for them, so its buttons move: a first touch on a button brings them only once
    // its click has landed where the player touched.
    firstTouch: function(event) {
      if (event.pointerType !== 'touch') return;
      if (event.target.closest && event.target.closest('button')) {
        window.addEventListener('click', PageLayout.showTouch, {once: true});
      } else {
        PageLayout.showTouch();
      }
    },
    showTouch: function() {
      document.body.classList.add('touch');
      window.removeEventListener('pointerdown', PageLayout.firstTouch, true);
      window.removeEventListener('click', PageLayout.showTouch);
    },

    // Smooth below 1:1, where crisp pixels would drop rows and columns unevenly.
    followSceneSize: function(scene) {
      if (!window.ResizeObserver) return;
      new ResizeObserver(function(entries) {
        var box = entries[entries.length - 1].contentRect;
        var scale = Math.min(box.width / scene.width, box.height / scene.height);
        scene.classList.toggle('smooth', scale < 1);
      }).observe(scene);
    },
  },

  page_start_layout__deps: ['$PageLayout'],
  page_start_layout: function() {
    window.addEventListener('pointerdown', PageLayout.firstTouch, true);
    var scene = document.getElementById('scene');
    if (scene) PageLayout.followSceneSize(scene);

    var fullscreen = document.getElementById('fullscreen');
    if (fullscreen && PageLayout.canFullscreen()) {
      fullscreen.hidden = false;
      fullscreen.addEventListener('click', function() {
        PageLayout.toggleFullscreen();
        PageLayout.focusScene();
      });
    }
    var mute = document.getElementById('mute');
    if (mute) {
      mute.addEventListener('click', function() {
        _web_mute_pressed();
        PageLayout.focusScene();
      });
    }

    // Nothing scrolls or zooms under the game: a page that fits has nothing to scroll, and no
    // ctrl+wheel zoom either; touchmove for older browsers without touch-action (a move the
    // browser already scrolls cannot be cancelled, and it says so when asked).
    window.addEventListener('wheel', function(event) {
      event.preventDefault();
    }, {passive: false});
    document.addEventListener('touchmove', function(event) {
      if (event.cancelable) event.preventDefault();
    }, {passive: false});
  },

  page_toggle_fullscreen__deps: ['$PageLayout'],
  page_toggle_fullscreen: function() {
    PageLayout.toggleFullscreen();
  },

  page_show_mute: function(muted) {
    var mute = document.getElementById('mute');
    if (mute) mute.setAttribute('aria-pressed', muted ? 'true' : 'false');
  },
});
