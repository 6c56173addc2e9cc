// The page's side of the game (prepended to quarvelingdrome.js): its timer loop, the keys, focus
// and visibility, and the sound cues on Web Audio. The game itself is in the WebAssembly; this
// only hands it the page's events and the time to run.
Module.page = Module.page || {};

(function(page) {
  'use strict';

  // ---- The loop: one timer at a time, set to when the game next has work ----------------------
  var timer = 0;
  function turn() {
    timer = 0;
    if (page.onTurn) page.onTurn();  // gamepads and held fire buttons (input.js)
    Module._web_turn();
    timer = setTimeout(turn, Module._web_wait_ms());
  }
  // New input may need a turn sooner (a repaint on showing the tab): run one now.
  function turnSoon() {
    if (!page.started) return;
    if (timer) clearTimeout(timer);
    timer = setTimeout(turn, 0);
  }
  page.start = function() {
    page.started = true;
    turnSoon();
  };

  // ---- After the first frame ------------------------------------------------------------------
  // Work that would hold back the first frame, or compete with its download, waits until the frame
  // is on the screen: after the animation frame callback (which comes just before the browser
  // draws), on a timer; in a hidden tab, which shows nothing, on a timer at once.
  var afterFirst = [];
  var firstShown = false;
  page.afterFirstFrame = function(work) {
    if (firstShown) {
      setTimeout(work, 0);
    } else {
      afterFirst.push(work);
    }
  };
  function firstFrameShown() {
    firstShown = true;
    afterFirst.splice(0).forEach(function(work) {
      work();
    });
  }
  // present.cpp's call, once the first frame is on the canvas.
  page.onFirstFrame = function() {
    if (document.hidden) {
      setTimeout(firstFrameShown, 0);
    } else {
      requestAnimationFrame(function() {
        setTimeout(firstFrameShown, 0);
      });
    }
  };

  // ---- Keys ----------------------------------------------------------------------------------
  var arrows = {ArrowUp: 0, ArrowDown: 1, ArrowLeft: 2, ArrowRight: 3};
  function isSpace(event) {
    return event.code === 'Space' || event.key === ' ';
  }
  function gameKey(event) {
    return isSpace(event) || event.key in arrows;
  }
  window.addEventListener('keydown', function(event) {
    unlockSound();
    if (!gameKey(event) || event.ctrlKey || event.metaKey) return;
    event.preventDefault();  // the page must not scroll under the game
    if (!page.started) return;
    if (isSpace(event)) {
      Module._web_space_down(event.altKey ? 1 : 0);  // every key-down, auto-repeats too
    } else {
      page.holdArrow('keys', arrows[event.key], true);
    }
  });
  window.addEventListener('keyup', function(event) {
    if (!gameKey(event)) return;
    event.preventDefault();
    if (page.started && event.key in arrows) page.holdArrow('keys', arrows[event.key], false);
  });
  // Key-ups and finger lifts that happen elsewhere never reach the page.
  window.addEventListener('blur', function() {
    if (page.started) page.releaseAll();
  });
  document.addEventListener('visibilitychange', function() {
    if (!page.started) return;
    if (document.hidden) page.releaseAll();
    Module._web_visible(document.hidden ? 0 : 1);
    turnSoon();
  });
  window.addEventListener('pointerdown', function() {
    unlockSound();
    var scene = document.getElementById('scene');
    if (scene) scene.focus({preventScroll: true});
  });

  // ---- Sound ---------------------------------------------------------------------------------
  // Making the first audio context of a browser holds the page's thread for a long moment
  // (0.2-0.7 s measured in a fresh headless Chromium, a few milliseconds once the browser has
  // made one): on the first key it would stall the frames and the first shot, and while the page
  // loads it would hold back the first frame. So the context is made just after the first frame
  // is on the screen, when the player is only looking; an input that comes before that makes it
  // at once. Browsers start a context that is made before the player's first key or click
  // suspended; the game keeps it suspended whenever no cue plays, since a running context renders
  // silence all the time, and resumes it for the next cue. A source started on a suspended
  // context begins with its first sample once the context runs, a few milliseconds later, so no
  // cue loses its start.
  var AudioContextType = window.AudioContext || window.webkitAudioContext;
  var audio = null;         // null before it is made, without Web Audio or without a sound device
  var audioMade = false;
  var unlocked = false;     // the player has pressed a key or clicked: sound may start
  var decoded = new Map();  // cue address -> AudioBuffer
  var playing = null;       // the source playing now
  var wanted = 0;           // the latest cue asked for, so a slow decode cannot play a stale cue

  function makeAudio() {
    if (audioMade) return;
    audioMade = true;
    if (!AudioContextType) return;
    try {
      audio = new AudioContextType();
      audio.suspend().catch(function() {});
    } catch (e) {
      audio = null;  // no sound device: the game plays in silence
    }
  }

  page.afterFirstFrame(makeAudio);

  page.unlockSound = unlockSound;  // a gamepad's first press starts it too (input.js)
  // The first key or click: browsers let a page start its sound from here on (some only when
  // the context is resumed inside that key's handler, so resume it, then let it rest).
  function unlockSound() {
    if (unlocked) return;
    unlocked = true;
    makeAudio();
    if (!audio) return;
    audio.resume().then(restIfQuiet, function() {});
  }

  // Suspending and resuming are queued in the order asked, so a cue that comes while the
  // context goes to rest still plays.
  function restIfQuiet() {
    if (!playing) audio.suspend().catch(function() {});
  }

  function stopPlaying() {
    if (!playing) return;
    try {
      playing.stop();
    } catch (e) {
    }
    playing = null;
  }

  function play(buffer) {
    try {
      audio.resume().catch(function() {});
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      // A cue cut off by the next one ends too, but the context rests only after the last one.
      source.onended = function() {
        if (playing !== source) return;
        playing = null;
        restIfQuiet();
      };
      source.start();
      playing = source;
    } catch (e) {
      playing = null;
    }
  }

  page.startCue = function(bytes, size) {
    if (!audio || !unlocked) return;  // silent until the first key or click, or without Web Audio
    stopPlaying();
    var request = ++wanted;
    var buffer = decoded.get(bytes);
    if (buffer) {
      play(buffer);
      return;
    }
    var copy = HEAPU8.slice(bytes, bytes + size).buffer;
    audio.decodeAudioData(copy).then(function(result) {
      decoded.set(bytes, result);
      if (request === wanted) play(result);
    }, function() {});
  };
})(Module.page);
