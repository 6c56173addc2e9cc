// The page's inputs besides the keyboard (prepended to quarvelingdrome.js after page.js). Touch
// controls, gamepads and the keys all end as what the game already knows: arrows held and
// released, and space key-downs. The arrows each source holds are kept apart and the game is given
// their union, so a key-up cannot release an arrow a finger or a pad still holds. The page's
// layout is page.css's alone: this script only switches its classes (`touch` on the body after the
// first touch, `smooth` on the scene while it is shown below 1:1).
Module.page = Module.page || {};

(function(page) {
  'use strict';

  // Arrow bits, in the numbering the game's web_arrow takes (bit n = arrow n).
  var kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
  var kArrowCount = 4;
  // A held fire button repeats like a held space bar on a PC: after half a second, then about
  // thirty times a second, on the page's turns (which come at least every 30 ms while it plays).
  var kRepeatDelayMs = 500;
  var kRepeatEveryMs = 1000 / 30;
  // A stick pushed less than this far (of its full travel) holds nothing.
  var kStickDeadZone = 0.3;
  // A finger this close to the d-pad's centre (of its radius) holds nothing.
  var kPadDeadZone = 0.2;

  // ---- Held arrows, from every source ----------------------------------------------------------
  var held = {};  // source name -> arrow bits
  var sent = 0;   // the arrows the game holds now

  function sendArrows() {
    if (!page.started) return;
    var want = 0;
    for (var source in held) want |= held[source];
    for (var arrow = 0; arrow < kArrowCount; ++arrow) {
      var bit = 1 << arrow;
      if ((want ^ sent) & bit) Module._web_arrow(arrow, want & bit ? 1 : 0);
    }
    sent = want;
  }
  page.holdArrows = function(source, bits) {
    if ((held[source] || 0) === bits) return;
    held[source] = bits;
    sendArrows();
  };
  page.holdArrow = function(source, arrow, down) {
    var bits = held[source] || 0;
    page.holdArrows(source, down ? bits | 1 << arrow : bits & ~(1 << arrow));
  };

  // ---- Fire, and its repeat while a button is held ---------------------------------------------
  var firing = {};   // source name -> true while its fire button is held
  var repeatAt = 0;  // when a held fire button fires again

  function fire() {
    if (page.started) Module._web_space_down(0);
  }
  function anyFiring() {
    for (var source in firing) return true;
    return false;
  }
  // A press fires at once, as a key-down does, and starts the repeat's delay over.
  function pressFire(source) {
    firing[source] = true;
    fire();
    repeatAt = performance.now() + kRepeatDelayMs;
  }
  function releaseFire(source) {
    delete firing[source];
  }
  function repeatFire(now) {
    if (!anyFiring() || now < repeatAt) return;
    fire();
    repeatAt += kRepeatEveryMs;
    if (repeatAt <= now) repeatAt = now + kRepeatEveryMs;  // a late turn fires once, no burst
  }

  // Everything released: the window lost focus, the tab was hidden, or a touch was taken away.
  page.releaseAll = function() {
    held = {};
    firing = {};
    sent = 0;
    releaseFingers();
    if (page.started) Module._web_release_keys();
  };

  // Work on the page's own turns, just before the game's: no timer of its own.
  page.onTurn = function() {
    var now = performance.now();
    readPads();
    repeatFire(now);
  };

  // The arrows a vector (x right, y down) points at: eight sectors of 45 degrees, so diagonals
  // hold two arrows; nothing inside the dead zone.
  var kSectors = [kRight, kRight | kDown, kDown, kDown | kLeft, kLeft, kLeft | kUp, kUp,
    kUp | kRight];
  function arrowsToward(x, y, deadZone) {
    if (x * x + y * y < deadZone * deadZone) return 0;
    var sector = Math.round(Math.atan2(y, x) / (Math.PI / 4));
    return kSectors[(sector + 8) % 8];
  }

  // ---- Touch -----------------------------------------------------------------------------------
  var dpad = document.getElementById('dpad');
  var fireButton = document.getElementById('fire');
  var fingers = new Map();  // pointer id -> {control, arrows, on}: what each finger holds
  var touchShown = false;

  function showTouch() {
    if (touchShown) return;
    touchShown = true;
    document.body.classList.add('touch');
  }
  // The controls appear with the first touch anywhere, never for a mouse or a pen.
  window.addEventListener('pointerdown', function(event) {
    if (event.pointerType === 'touch') showTouch();
  }, true);

  function inside(element, event) {
    var box = element.getBoundingClientRect();
    return event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top &&
        event.clientY < box.bottom;
  }
  // What one finger holds where it is now: nothing once it has slid off its control.
  function follow(finger, event) {
    var control = finger.control;
    finger.on = inside(control, event);
    if (control === dpad) {
      var box = dpad.getBoundingClientRect();
      var radius = box.width / 2;
      finger.arrows = finger.on ?
          arrowsToward((event.clientX - box.left - radius) / radius,
                       (event.clientY - box.top - radius) / radius, kPadDeadZone) :
          0;
    }
  }
  function applyFingers() {
    var arrows = 0;
    var onFire = false;
    fingers.forEach(function(finger) {
      arrows |= finger.arrows;
      if (finger.control === fireButton && finger.on) onFire = true;
    });
    page.holdArrows('touch', arrows);
    if (!onFire) releaseFire('touch');
    fireButton.classList.toggle('held', onFire);
    var paths = dpad.querySelectorAll('.arrow');
    var bits = {up: kUp, down: kDown, left: kLeft, right: kRight};
    for (var i = 0; i < paths.length; ++i) {
      paths[i].classList.toggle('held', (arrows & bits[paths[i].dataset.arrow]) !== 0);
    }
  }
  function releaseFingers() {
    fingers.clear();
    if (touchShown) applyFingers();
  }

  function controlDown(event) {
    event.preventDefault();  // no mouse events, no text selection, no callout
    showTouch();
    var finger = {control: event.currentTarget, arrows: 0, on: false};
    fingers.set(event.pointerId, finger);
    follow(finger, event);
    if (finger.control === fireButton) pressFire('touch');
    applyFingers();
  }
  dpad.addEventListener('pointerdown', controlDown);
  fireButton.addEventListener('pointerdown', controlDown);
  // A touch's later events go to the control it started on; look at them on the window, so that
  // a finger that left its control is still followed.
  window.addEventListener('pointermove', function(event) {
    var finger = fingers.get(event.pointerId);
    if (!finger) return;
    var wasOn = finger.on;
    follow(finger, event);
    if (finger.control === fireButton && finger.on && !wasOn) pressFire('touch');  // slid back
    applyFingers();
  });
  function fingerUp(event) {
    if (!fingers.delete(event.pointerId)) return;
    applyFingers();
  }
  window.addEventListener('pointerup', fingerUp);
  window.addEventListener('lostpointercapture', fingerUp);
  // The browser took a touch away (a system gesture, a call): let go of everything.
  window.addEventListener('pointercancel', function() {
    page.releaseAll();
  });
  [dpad, fireButton].forEach(function(control) {
    control.addEventListener('contextmenu', function(event) {
      event.preventDefault();
    });
  });

  // ---- Gamepads --------------------------------------------------------------------------------
  // A pad fires no events while it is used: it is read on the page's turns, and only while one is
  // connected, so a page without a pad does no more than before.
  var padsConnected = false;
  var padFired = false;  // the south button was down at the last read
  var padPressed = false;

  function pads() {
    try {
      return navigator.getGamepads ? Array.prototype.slice.call(navigator.getGamepads() || []) :
                                     [];
    } catch (e) {
      return [];  // a page the browser keeps from its pads
    }
  }
  function isDown(button) {
    return !!button && (typeof button === 'object' ? button.pressed : button > 0.5);
  }
  function readPads() {
    if (!padsConnected) return;
    var arrows = 0;
    var south = false;
    var anyPressed = false;
    var any = false;
    pads().forEach(function(pad) {
      if (!pad || pad.connected === false) return;
      any = true;
      var buttons = pad.buttons || [];
      var axes = pad.axes || [];
      // The standard mapping: 12-15 the d-pad, 0 the south face button, axes 0 and 1 the left
      // stick (y down).
      if (isDown(buttons[12])) arrows |= kUp;
      if (isDown(buttons[13])) arrows |= kDown;
      if (isDown(buttons[14])) arrows |= kLeft;
      if (isDown(buttons[15])) arrows |= kRight;
      if (axes.length >= 2) arrows |= arrowsToward(axes[0] || 0, axes[1] || 0, kStickDeadZone);
      if (isDown(buttons[0])) south = true;
      for (var i = 0; i < buttons.length; ++i) anyPressed = anyPressed || isDown(buttons[i]);
    });
    padsConnected = any;
    // The sound starts on a press the browser counts as the player's (as it does a key).
    if (anyPressed && !padPressed && page.unlockSound &&
        (!navigator.userActivation || navigator.userActivation.isActive)) {
      page.unlockSound();
    }
    padPressed = anyPressed;
    page.holdArrows('pad', arrows);
    if (south && !padFired) pressFire('pad');
    if (!south) releaseFire('pad');
    padFired = south;
  }
  function padConnected() {
    padsConnected = true;
    readPads();
  }
  // A pad that went away lets go of what it held at once, not on the next turn.
  function padDisconnected() {
    padsConnected = true;  // read what is left; the read finds out whether any pad remains
    readPads();
  }

  // While a page listens for pads, or once it has asked for them, the browser polls every input
  // device sixty times a second in a process of its own (about 1 % of a core, until the page
  // stops listening). So the page never asks before a pad has said it is there (a pad already
  // plugged in says so on its first press), and a player on the keys or the touch controls, with
  // no pad connected, is not holding one: the page stops listening at their key or touch and
  // listens again once keys and touch have been still for a few seconds. A pad plugged in
  // meanwhile is not lost: a page that starts listening is told at once of the pads that came
  // since it last listened.
  var kPadsAgainAfterMs = 3000;
  var listening = false;
  var listenAgain = 0;
  function listenForPads(on) {
    if (on === listening) return;
    listening = on;
    var change = on ? window.addEventListener : window.removeEventListener;
    change.call(window, 'gamepadconnected', padConnected);
    change.call(window, 'gamepaddisconnected', padDisconnected);
  }
  function keysInUse() {
    if (padsConnected) return;  // a connected pad is heard out, its going too
    listenForPads(false);
    clearTimeout(listenAgain);
    listenAgain = setTimeout(function() {
      listenForPads(true);
    }, kPadsAgainAfterMs);
  }
  window.addEventListener('keydown', keysInUse);
  window.addEventListener('pointerdown', function(event) {
    if (event.pointerType === 'touch') keysInUse();
  });
  listenForPads(true);

  // ---- Fullscreen ------------------------------------------------------------------------------
  var root = document.documentElement;
  var fullscreenButton = document.getElementById('fullscreen');
  var requestFull = root.requestFullscreen || root.webkitRequestFullscreen;
  var canFullscreen = !!(requestFull && (document.fullscreenEnabled ||
                                         document.webkitFullscreenEnabled));

  function fullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }
  function toggleFullscreen() {
    if (fullscreenElement()) {
      var exit = document.exitFullscreen || document.webkitExitFullscreen;
      var left = exit.call(document);
      if (left && left.catch) left.catch(function() {});
      return;
    }
    var entered = requestFull.call(root, {navigationUI: 'hide'});
    if (entered && entered.then) {
      entered.then(function() {
        // A phone turns to landscape where it lets a fullscreen page ask.
        if (screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('landscape').catch(function() {});
        }
      }, function() {});
    }
  }
  if (canFullscreen) {
    fullscreenButton.hidden = false;
    fullscreenButton.addEventListener('click', function() {
      toggleFullscreen();
      document.getElementById('scene').focus({preventScroll: true});  // keys back to the game
    });
    window.addEventListener('keydown', function(event) {
      if (event.code !== 'KeyF' || event.repeat || event.ctrlKey || event.metaKey ||
          event.altKey || event.shiftKey) {
        return;
      }
      event.preventDefault();
      toggleFullscreen();
    });
  }

  // ---- Nothing scrolls or zooms under the game -------------------------------------------------
  window.addEventListener('wheel', function(event) {
    event.preventDefault();  // a page that fits has nothing to scroll; no ctrl+wheel zoom either
  }, {passive: false});
  document.addEventListener('touchmove', function(event) {
    event.preventDefault();  // older browsers without touch-action
  }, {passive: false});

  // ---- Smooth below 1:1 ------------------------------------------------------------------------
  // Shown smaller than its 800 x 600 pixels, the scene is scaled smoothly: nearest neighbour would
  // drop whole rows and columns (letters of the score with them). page.css reads the class.
  var scene = document.getElementById('scene');
  if (window.ResizeObserver) {
    new ResizeObserver(function() {
      scene.classList.toggle('smooth', scene.clientWidth < scene.width ||
                                           scene.clientHeight < scene.height);
    }).observe(scene);
  }
})(Module.page);
