// The sound cues on Web Audio (an emscripten JavaScript library; see page_seam.h).
//
// Making the first audio context of a browser holds the page's thread for a long moment (0.2-0.7 s
// measured in a fresh headless Chromium, a few milliseconds once the browser has made one): on the
// first key it would stall the frames and the first shot, and while the page loads it would hold
// back the first frame. So the context is made just after the first frame is on the screen, when
// the player is only looking; an input that comes before that makes it at once. Browsers start a
// context that is made before the player's first key or click suspended; the page keeps it
// suspended whenever no cue plays, since a running context renders silence all the time, and
// resumes it for the next cue. A source started on a suspended context begins with its first
// sample once the context runs, a few milliseconds later, so no cue loses its start.
mergeInto(LibraryManager.library, {
  $PageSound: {
    audio: null,        // null before it is made, without Web Audio or without a sound device
    audioMade: false,
    unlocked: false,    // the player has pressed a key or clicked: sound may start
    sounds: null,       // cue number -> its RIFF WAVE bytes, from their arrival to their decoding
    decoded: null,      // cue number -> AudioBuffer
    playing: null,      // the source playing now
    waiting: 0,         // a cue asked for before its sound was ready, played once it is
    soundsFile: 'quarvelingdrome.sounds.js',

    contextType: function() {
      return window.AudioContext || window.webkitAudioContext;
    },

    // The sounds are a script of their own (sound_cues.cpp), loaded once the first frame is on
    // the screen, before the audio context is made: its download goes on while the context is
    // made.
    load: function() {
      var script = document.createElement('script');
      script.src = PageSound.soundsFile;
      script.onload = function() {
        var text = window.quarvelingdromeSounds;
        delete window.quarvelingdromeSounds;
        if (!text || typeof text !== 'object') {
          PageSound.missing('is damaged or incomplete');
          return;
        }
        var sounds = new Map();
        Object.keys(text).forEach(function(number) {
          var chars = atob(text[number]);
          var bytes = new Uint8Array(chars.length);
          for (var i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
          sounds.set(Number(number), bytes.buffer);
        });
        PageSound.sounds = sounds;
        PageSound.decode();
      };
      script.onerror = function() {
        PageSound.missing('did not load');
      };
      document.head.appendChild(script);
    },
    missing: function(what) {
      console.warn('The game plays without sound: its file ' + PageSound.soundsFile + ' ' + what +
          '.');
    },

    // Each sound is decoded once, as soon as the sounds are there and the player's first key or
    // click has let the page make sound, so that a cue starts at once when the game asks for it;
    // a page nobody plays decodes nothing. Each is handed to the decoder in a task of its own,
    // none in the first key's or touch's: that task has the touch controls to show and the frame
    // after it must not wait.
    decode: function() {
      if (!PageSound.audio || !PageSound.sounds || !PageSound.unlocked) return;
      var context = PageSound.audio;            // the decoding stays on the context it began on
      var left = Array.from(PageSound.sounds);  // [cue, bytes] pairs: the decoder takes the bytes
      PageSound.sounds = null;
      (function decodeNext() {
        var next = left.shift();
        if (!next) return;
        var cue = next[0];
        context.decodeAudioData(next[1]).then(function(buffer) {
          PageSound.decoded.set(cue, buffer);
          if (PageSound.waiting === cue) {
            PageSound.waiting = 0;
            PageSound.play(buffer);
          }
        }, function() {});
        if (left.length) setTimeout(decodeNext, 0);
      })();
    },

    make: function() {
      if (PageSound.audioMade) return;
      PageSound.audioMade = true;
      if (!PageSound.decoded) PageSound.decoded = new Map();
      var AudioContextType = PageSound.contextType();
      if (!AudioContextType) return;
      try {
        var audio = new AudioContextType();
        audio.suspend().catch(function() {});
        audio.addEventListener('error', PageSound.lose);
        PageSound.audio = audio;
      } catch (e) {
        PageSound.audio = null;  // no sound device: the game plays in silence
      }
    },

    // A context whose sound device failed (unplugged, or its stream cut on a busy machine) stays
    // silent for good: the browser reports the error and never revives it. The page lets it go
    // and makes a new one for the next cue; the decoded sounds play on any context.
    lose: function(event) {
      var lost = event.target;
      if (lost !== PageSound.audio) return;
      lost.removeEventListener('error', PageSound.lose);
      PageSound.audio = null;
      PageSound.audioMade = false;
      PageSound.playing = null;
      lost.close().catch(function() {});
    },

    // Suspending and resuming are queued in the order asked, so a cue that comes while the
    // context goes to rest still plays.
    restIfQuiet: function() {
      if (PageSound.audio && !PageSound.playing) PageSound.audio.suspend().catch(function() {});
    },

    stop: function() {
      PageSound.waiting = 0;
      var playing = PageSound.playing;
      if (!playing) return;
      PageSound.playing = null;
      try {
        playing.stop();
      } catch (e) {
      }
    },

    play: function(buffer) {
      var audio = PageSound.audio;
      try {
        audio.resume().catch(function() {});
        var source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        // A cue cut off by the next one ends too, but the context rests only after the last one.
        source.onended = function() {
          if (PageSound.playing !== source) return;
          PageSound.playing = null;
          PageSound.restIfQuiet();
        };
        source.start();
        PageSound.playing = source;
      } catch (e) {
        PageSound.playing = null;
      }
    },
  },

  page_prepare_sound__deps: ['$PageSound'],
  page_prepare_sound: function() {
    // Without Web Audio the sounds would only be downloaded.
    if (PageSound.contextType()) PageSound.load();
    PageSound.make();
  },

  // Browsers let a page start its sound from the player's first key or click on (some only when
  // the context is resumed inside that key's handler, so resume it, then let it rest).
  page_unlock_sound__deps: ['$PageSound'],
  page_unlock_sound: function() {
    if (PageSound.unlocked) return;
    PageSound.unlocked = true;
    PageSound.make();
    if (!PageSound.audio) return;
    PageSound.audio.resume().then(PageSound.restIfQuiet, function() {});
    setTimeout(PageSound.decode, 0);
  },

  // A cue whose sound is not ready yet (still on its way or decoding) plays when it is, unless a
  // later cue came first.
  page_start_cue__deps: ['$PageSound'],
  page_start_cue: function(cue) {
    if (!PageSound.unlocked) return;  // silent until the first key or click
    PageSound.make();                 // again after a failed device (see lose)
    if (!PageSound.audio) return;     // without Web Audio or without a sound device
    PageSound.decode();               // sounds that came while there was no context
    PageSound.stop();
    var buffer = PageSound.decoded.get(cue);
    PageSound.waiting = buffer ? 0 : cue;
    if (buffer) PageSound.play(buffer);
  },

  page_stop_cue__deps: ['$PageSound'],
  page_stop_cue: function() {
    PageSound.stop();
    PageSound.restIfQuiet();
  },
});
