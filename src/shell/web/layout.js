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

    // The controls appear with the first touch anywhere, never for a mouse or a pen.
    firstTouch: function(event) {
      if (event.pointerType !== 'touch') return;
      document.body.classList.add('touch');
      window.removeEventListener('pointerdown', PageLayout.firstTouch, true);
      PageLayout.fit();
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

    fit: function() {
      var clamp = function(value, low, high) {
        return Math.max(low, Math.min(high, value));
      };
      var px = function(value) {
        return Math.round(value) + 'px';
      };
      var kLeastPad = 120;
      var width = window.innerWidth;
      var height = window.innerHeight;
      var scale = Math.min(width / 800, height / 600);
      var marginX = (width - 800 * scale) / 2;
      var marginY = (height - 600 * scale) / 2;
      var body = document.body;
      var style = body.style;
      var font = clamp(Math.min(width, height) / 40, 12, 32);
      style.setProperty('--info-font', px(font));
      style.setProperty('--margin-x', px(marginX));
      style.setProperty('--margin-y', px(marginY));
      var info = marginX >= font * 8.5 ? 'side' : marginY >= font * 5 ? 'top' : 'folded';
      ['side', 'top', 'folded'].forEach(function(name) {
        body.classList.toggle('info-' + name, name === info);
      });
      var gap = Math.max(8, font * 0.6);
      var size = clamp(Math.min(width, height) * 0.34, kLeastPad, 260);
      var place;
      if (marginX - 2 * gap >= kLeastPad) {
        place = 'beside';
        size = Math.min(size, marginX - 2 * gap);
      } else if (marginY - 2 * gap >= kLeastPad) {
        place = 'below';
        size = Math.min(size, marginY - 2 * gap);
      } else {
        place = 'over';
      }
      var fireSize = size * 0.7;
      var padX, padY, fireX, fireY;
      if (place === 'beside') {
        padX = (marginX - size) / 2;
        fireX = width - marginX + (marginX - fireSize) / 2;
        padY = height - size - 2 * gap;
        fireY = padY + (size - fireSize) / 2;
      } else if (place === 'below') {
        padX = 2 * gap;
        fireX = width - fireSize - 3 * gap;
        padY = height - marginY + (marginY - size) / 2;
        fireY = padY + (size - fireSize) / 2;
      } else {
        padX = gap;
        fireX = width - fireSize - 2 * gap;
        padY = height - size - gap;
        fireY = height - fireSize - 2 * gap;
      }
      ['beside', 'below', 'over'].forEach(function(name) {
        body.classList.toggle('controls-' + name, name === place);
      });
      style.setProperty('--dpad-size', px(size));
      style.setProperty('--dpad-x', px(padX));
      style.setProperty('--dpad-y', px(padY));
      style.setProperty('--fire-size', px(fireSize));
      style.setProperty('--fire-x', px(fireX));
      style.setProperty('--fire-y', px(fireY));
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

    window.addEventListener('resize', PageLayout.fit);
    window.addEventListener('orientationchange', PageLayout.fit);
    document.addEventListener('fullscreenchange', PageLayout.fit);
    document.addEventListener('webkitfullscreenchange', PageLayout.fit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', PageLayout.fit);
    PageLayout.fit();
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
