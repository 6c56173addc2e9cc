// The page's input (an emscripten JavaScript library; see page_seam.h): the keys, the fingers on
// the touch controls and the gamepads, handed to the game as they come. What they mean (held
// arrows, fire and its repeat, the dead zones, fullscreen and mute) is the game's input model;
// this file only names the keys, reads the pads, measures where a finger is on its control and
// lights the controls as it is told.
mergeInto(LibraryManager.library, {
  $PageInput: {
    // The keys the game answers to, as web_key numbers them.
    kUp: 0,
    kDown: 1,
    kLeft: 2,
    kRight: 3,
    kSpace: 4,
    kFullscreen: 5,
    kMute: 6,
    // The standard mapping's buttons the game answers to: bit n of web_pad's buttons is the
    // button at index n here (the d-pad up, down, left, right, south, start, back or select).
    kPadButtons: [12, 13, 14, 15, 0, 9, 8],
    // A finger's phases and the touch controls, as web_finger numbers them.
    kFingerDown: 0,
    kFingerMoved: 1,
    kFingerUp: 2,
    kFingerCancelled: 3,
    kDpad: 0,
    kFire: 1,

    // The key an event is, or -1. Ctrl and Meta combinations are the browser's; F and M only
    // alone. A key-up is taken whatever is held with it, so that no arrow stays held.
    keyOf: function(event, down) {
      if (down && (event.ctrlKey || event.metaKey)) return -1;
      if (event.code === 'Space' || event.key === ' ') return PageInput.kSpace;
      switch (event.key) {
        case 'ArrowUp': return PageInput.kUp;
        case 'ArrowDown': return PageInput.kDown;
        case 'ArrowLeft': return PageInput.kLeft;
        case 'ArrowRight': return PageInput.kRight;
      }
      if (event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return -1;
      if (event.code === 'KeyF') return PageInput.kFullscreen;
      if (event.code === 'KeyM') return PageInput.kMute;
      return -1;
    },
    keyDown: function(event) {
      _web_gesture();
      PageInput.keysInUse();
      var key = PageInput.keyOf(event, true);
      if (key < 0) return;
      event.preventDefault();  // the page must not scroll under the game
      _web_key(key, 1, event.altKey ? 1 : 0, event.repeat ? 1 : 0);
    },
    keyUp: function(event) {
      var key = PageInput.keyOf(event, false);
      if (key < 0) return;
      event.preventDefault();
      _web_key(key, 0, event.altKey ? 1 : 0, 0);
    },

    // ---- Touch ---------------------------------------------------------------------------------
    fingers: null,  // pointer id -> the control it started on

    controlNumber: function(element) {
      return element.id === 'fire' ? PageInput.kFire : PageInput.kDpad;
    },
    // A finger's event to the game, with where it is on the control it started on.
    tellFinger: function(event, control, phase) {
      var box = control.getBoundingClientRect();
      var x = box.width > 0 ? (event.clientX - box.left) / box.width : -1;
      var y = box.height > 0 ? (event.clientY - box.top) / box.height : -1;
      _web_finger(event.pointerId, PageInput.controlNumber(control), phase, x, y);
    },
    controlDown: function(event) {
      var control = event.target.closest && event.target.closest('#dpad, #fire');
      if (!control) return;
      event.preventDefault();  // no mouse events, no text selection, no callout
      PageInput.fingers.set(event.pointerId, control);
      PageInput.tellFinger(event, control, PageInput.kFingerDown);
    },
    // A touch's later events go to the control it started on; they are taken on the window, so
    // that a finger that left its control is still followed.
    fingerMoved: function(event) {
      var control = PageInput.fingers.get(event.pointerId);
      if (control) PageInput.tellFinger(event, control, PageInput.kFingerMoved);
    },
    fingerUp: function(event) {
      var control = PageInput.fingers.get(event.pointerId);
      if (!control) return;
      PageInput.fingers.delete(event.pointerId);
      PageInput.tellFinger(event, control, PageInput.kFingerUp);
    },
    // The browser took a touch away (a system gesture, a call): the game lets go of everything.
    touchCancelled: function(event) {
      PageInput.fingers.clear();
      _web_finger(event.pointerId, PageInput.kDpad, PageInput.kFingerCancelled, 0, 0);
    },

    // Any pointer: the player's gesture (the sound may start), the keys back to the scene, and a
    // touch means the keys and touch are in use (no listening for pads).
    pointerDown: function(event) {
      _web_gesture();
      var scene = document.getElementById('scene');
      if (scene) scene.focus({preventScroll: true});
      if (event.pointerType === 'touch') PageInput.keysInUse();
    },

    // ---- Gamepads ------------------------------------------------------------------------------
    // A pad fires no events while it is used: it is read on the page's turns, and only while one
    // is connected, so a page without a pad does no more than before.
    padsConnected: false,
    padSlots: 0,         // how many slots the browser listed at the last read
    padPressed: false,   // any button of any pad was down at the last read

    pads: function() {
      try {
        return navigator.getGamepads ? Array.prototype.slice.call(navigator.getGamepads() || []) :
                                       [];
      } catch (e) {
        return [];  // a page the browser keeps from its pads
      }
    },
    isDown: function(button) {
      return !!button && (typeof button === 'object' ? button.pressed : button > 0.5);
    },
    readPads: function() {
      var pads = PageInput.pads();
      var slots = Math.max(pads.length, PageInput.padSlots);
      PageInput.padSlots = pads.length;
      var any = false;
      var anyPressed = false;
      for (var slot = 0; slot < slots; ++slot) {
        var pad = pads[slot];
        if (!pad || pad.connected === false) {
          _web_pad(slot, 0, 0, 0, 0);
          continue;
        }
        any = true;
        var buttons = pad.buttons || [];
        var axes = pad.axes || [];
        var bits = 0;
        PageInput.kPadButtons.forEach(function(index, bit) {
          if (PageInput.isDown(buttons[index])) bits |= 1 << bit;
        });
        for (var i = 0; i < buttons.length; ++i) {
          anyPressed = anyPressed || PageInput.isDown(buttons[i]);
        }
        var stick = axes.length >= 2;
        _web_pad(slot, 1, bits, stick ? axes[0] || 0 : 0, stick ? axes[1] || 0 : 0);
      }
      PageInput.padsConnected = any;
      // The sound starts on a press the browser counts as the player's (as it does a key).
      if (anyPressed && !PageInput.padPressed &&
          (!navigator.userActivation || navigator.userActivation.isActive)) {
        _web_gesture();
      }
      PageInput.padPressed = anyPressed;
    },
    // A pad that came or went is read at once: one gone lets go of what it held now, not on the
    // next turn.
    padChanged: function() {
      PageInput.readPads();
    },

    // While a page listens for pads, or once it has asked for them, the browser polls every input
    // device sixty times a second in a process of its own (about 1 % of a core, until the page
    // stops listening). So the page never asks before a pad has said it is there (a pad already
    // plugged in says so on its first press), and a player on the keys or the touch controls,
    // with no pad connected, is not holding one: the page stops listening at their key or touch
    // and listens again once keys and touch have been still for a few seconds. A pad plugged in
    // meanwhile is not lost: a page that starts listening is told at once of the pads that came
    // since it last listened.
    kPadsAgainAfterMs: 3000,
    listening: false,
    listenAgain: 0,
    listenForPads: function(on) {
      if (on === PageInput.listening) return;
      PageInput.listening = on;
      var change = on ? window.addEventListener : window.removeEventListener;
      change.call(window, 'gamepadconnected', PageInput.padChanged);
      change.call(window, 'gamepaddisconnected', PageInput.padChanged);
    },
    keysInUse: function() {
      if (PageInput.padsConnected) return;  // a connected pad is heard out, its going too
      PageInput.listenForPads(false);
      clearTimeout(PageInput.listenAgain);
      PageInput.listenAgain = setTimeout(function() {
        PageInput.listenForPads(true);
      }, PageInput.kPadsAgainAfterMs);
    },
  },

  page_start_input__deps: ['$PageInput'],
  page_start_input: function() {
    PageInput.fingers = new Map();
    window.addEventListener('keydown', PageInput.keyDown);
    window.addEventListener('keyup', PageInput.keyUp);
    // Key-ups and finger lifts that happen elsewhere never reach the page.
    window.addEventListener('blur', function() {
      _web_release_all();
    });
    window.addEventListener('pointerdown', PageInput.pointerDown);
    var touch = document.getElementById('touch');
    if (touch) {
      touch.addEventListener('pointerdown', PageInput.controlDown);
      touch.addEventListener('contextmenu', function(event) {
        event.preventDefault();
      });
    }
    window.addEventListener('pointermove', PageInput.fingerMoved);
    window.addEventListener('pointerup', PageInput.fingerUp);
    window.addEventListener('lostpointercapture', PageInput.fingerUp);
    window.addEventListener('pointercancel', PageInput.touchCancelled);
    PageInput.listenForPads(true);
  },

  page_read_pads__deps: ['$PageInput'],
  page_read_pads: function() {
    if (PageInput.padsConnected) PageInput.readPads();
  },

  page_light_touch: function(arrows, fireHeld) {
    var fire = document.getElementById('fire');
    if (fire) fire.classList.toggle('held', fireHeld !== 0);
    var bits = {up: 1, down: 2, left: 4, right: 8};
    var paths = document.querySelectorAll('#dpad .arrow');
    for (var i = 0; i < paths.length; ++i) {
      paths[i].classList.toggle('held', (arrows & bits[paths[i].dataset.arrow]) !== 0);
    }
  },
});
