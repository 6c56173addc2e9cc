// The page's side of the game (prepended to quarvelingdrome.js): its timer loop, the keys, focus
// and visibility, and the sound cues on Web Audio. The game itself is in the WebAssembly; this
// only hands it the page's events and the time to run.
Module.page = Module.page || {};

(function(page) {
  'use strict';

  // ---- The loop: one timer at a time, set to when the game next has work ----------------------
  var timer = 0;
  function step() {
    if (page.onTurn) page.onTurn();  // gamepads and held fire buttons (input.js)
    Module._web_turn();
  }
  // Whether a key or a touch is waiting for the page; where the browser cannot say, one may be.
  var scheduling = navigator.scheduling;
  var canTellInput = !!(scheduling && scheduling.isInputPending);
  function inputWaiting() {
    return !canTellInput || scheduling.isInputPending();
  }
  function turn() {
    timer = 0;
    step();
    // The paint a tick asked for is due at once. Input that came during the tick goes first, as
    // in a window's queue, so then the paint waits for a timer of its own, behind the input; with
    // none waiting it is taken now, in the same task (a timer less for every frame).
    if (Module._web_paint_next() && !inputWaiting()) step();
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
  var sounds = null;        // cue number -> its RIFF WAVE bytes, from their arrival to their decoding
  var decoded = new Map();  // cue number -> AudioBuffer
  var playing = null;       // the source playing now
  var waiting = 0;          // a cue asked for before its sound was ready, played once it is

  // The sounds are a script of their own (sound_cues.cpp), loaded once the first frame is on the
  // screen, before the audio context is made: its download goes on while the context is made.
  var soundsFile = 'quarvelingdrome.sounds.js';
  function loadSounds() {
    var script = document.createElement('script');
    script.src = soundsFile;
    script.onload = function() {
      var text = window.quarvelingdromeSounds;
      delete window.quarvelingdromeSounds;
      if (!text || typeof text !== 'object') {
        soundsMissing('is damaged or incomplete');
        return;
      }
      sounds = new Map();
      Object.keys(text).forEach(function(number) {
        var chars = atob(text[number]);
        var bytes = new Uint8Array(chars.length);
        for (var i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
        sounds.set(Number(number), bytes.buffer);
      });
      decodeSounds();
    };
    script.onerror = function() {
      soundsMissing('did not load');
    };
    document.head.appendChild(script);
  }
  function soundsMissing(what) {
    console.warn('The game plays without sound: its file ' + soundsFile + ' ' + what + '.');
  }

  // Each sound is decoded once, as soon as the sounds are there and the player's first key or
  // click has let the page make sound, so that a cue starts at once when the game asks for it; a
  // page nobody plays decodes nothing. Each is handed to the decoder in a task of its own, none
  // in the first key's or touch's: that task has the touch controls to show and the frame after
  // it must not wait.
  function decodeSounds() {
    if (!audio || !sounds || !unlocked) return;
    var context = audio;            // the decoding stays on the context it began on
    var left = Array.from(sounds);  // [cue, bytes] pairs: the decoder takes the bytes
    sounds = null;
    (function decodeNext() {
      var next = left.shift();
      if (!next) return;
      var cue = next[0];
      context.decodeAudioData(next[1]).then(function(buffer) {
        decoded.set(cue, buffer);
        if (waiting === cue) {
          waiting = 0;
          play(buffer);
        }
      }, function() {});
      if (left.length) setTimeout(decodeNext, 0);
    })();
  }

  function makeAudio() {
    if (audioMade) return;
    audioMade = true;
    if (!AudioContextType) return;
    try {
      audio = new AudioContextType();
      audio.suspend().catch(function() {});
      audio.addEventListener('error', loseAudio);
    } catch (e) {
      audio = null;  // no sound device: the game plays in silence
    }
  }

  // A context whose sound device failed (unplugged, or its stream cut on a busy machine) stays
  // silent for good: the browser reports the error and never revives it. The page lets it go and
  // makes a new one for the next cue; the decoded sounds play on any context.
  function loseAudio(event) {
    var lost = event.target;
    if (lost !== audio) return;
    lost.removeEventListener('error', loseAudio);
    audio = null;
    audioMade = false;
    playing = null;
    lost.close().catch(function() {});
  }

  page.afterFirstFrame(function() {
    if (AudioContextType) loadSounds();  // without Web Audio the sounds would only be downloaded
  });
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
    setTimeout(decodeSounds, 0);
  }

  // Suspending and resuming are queued in the order asked, so a cue that comes while the
  // context goes to rest still plays.
  function restIfQuiet() {
    if (audio && !playing) audio.suspend().catch(function() {});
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

  // sound_cues.cpp's call: the cue by its number. A cue whose sound is not ready yet (still on
  // its way or decoding) plays when it is, unless a later cue came first.
  page.startCue = function(cue) {
    if (!unlocked) return;  // silent until the first key or click
    makeAudio();            // again after a failed device (see loseAudio)
    if (!audio) return;     // without Web Audio or without a sound device
    decodeSounds();         // sounds that came while there was no context
    stopPlaying();
    var buffer = decoded.get(cue);
    waiting = buffer ? 0 : cue;
    if (buffer) play(buffer);
  };
})(Module.page);
