// The page's start, first in its head: checks that the browser can run the game, compiles the
// game's WebAssembly while the rest of the page and the game's script load, and, whenever the game
// does not start, says why in the page instead of leaving the scene black.
//
// Served over http(s), the WebAssembly is its own file, quarvelingdrome.wasm, compiled as it
// downloads. Opened from disk (file://), where a page may not fetch files, the same bytes come as
// base64 inside a script, quarvelingdrome.wasm.js, which the page loads only then (or when the
// .wasm fails to arrive).
(function() {
  'use strict';

  var gameScript = 'quarvelingdrome.js';
  var wasmFile = 'quarvelingdrome.wasm';
  var wasmScript = 'quarvelingdrome.wasm.js';
  var policy = 'default-src \'self\'; script-src \'self\' \'wasm-unsafe-eval\'; ' +
      'style-src \'self\'';

  var fromDisk = location.protocol === 'file:';
  var refusedByPolicy = '';  // what the host's Content-Security-Policy refused, if anything

  // This script runs from the page's head, before the page's body is read.
  function whenRead(then) {
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', then);
    } else {
      then();
    }
  }

  // The game's runtime is up (Module.onRuntimeInitialized): later errors are not the start's.
  var running = false;
  function started() {
    return running;
  }

  // Shows the sentence that explains why the game is not playing; the first cause stays, as the
  // later ones follow from it.
  var explained = false;
  function explain(sentence, hideScene) {
    if (explained) return;
    explained = true;
    whenRead(function() {
      document.getElementById('notice').textContent = sentence;
      if (hideScene) document.getElementById('scene').classList.add('unplayable');
    });
  }
  var keepTogether = fromDisk ?
      'Keep the page\'s files together in one folder, as they came.' :
      'Reload the page; if that does not help, the page\'s files on the server are damaged.';
  function explainFile(file, what) {
    if (/Content.Security.Policy/i.test(what) && !refusedByPolicy) refusedByPolicy = 'WebAssembly';
    if (refusedByPolicy) {
      explain('The game cannot start: this site\'s Content-Security-Policy refused ' +
          refusedByPolicy + '. The game needs at most this policy: ' + policy + '.');
      return;
    }
    explain('The game cannot start: its file ' + file + ' ' + what + '. ' + keepTogether);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    explain('This browser cannot run WebAssembly, which the game is made of. ' +
        'Open the page in a current Firefox, Chrome, Edge or Safari with WebAssembly turned on.',
        true);
    return;
  }

  document.addEventListener('securitypolicyviolation', function(event) {
    if (!/^script-src/.test(event.effectiveDirective)) return;  // an icon refused stops nothing
    refusedByPolicy = event.effectiveDirective + ' (' + (event.blockedURI || 'inline') + ')';
  });
  // An error before the game started: in one of the game's files it means a damaged file (a
  // script cut short fails as it is read, yet still reports that it loaded).
  window.addEventListener('error', function(event) {
    if (started()) return;
    var file = [gameScript, wasmScript].filter(function(name) {
      return (event.filename || '').slice(-name.length - 1) === '/' + name;
    })[0];
    if (file) {
      explainFile(file, 'is damaged or incomplete (' + event.message + ')');
    } else {
      explain('The game could not start: ' + event.message + '. Reload the page to try again.');
    }
  });

  // ---- The WebAssembly, compiled while the game's script loads --------------------------------
  function loadScript(file) {
    return new Promise(function(resolve, reject) {
      var script = document.createElement('script');
      script.src = file;
      script.onload = resolve;
      script.onerror = function() {
        reject(new Error('did not load'));
      };
      document.head.appendChild(script);
    });
  }

  function fetchWasm() {
    return fetch(wasmFile, {credentials: 'same-origin'}).then(function(response) {
      if (!response.ok) throw new Error('did not load (HTTP ' + response.status + ')');
      // Compiled while it streams in; a host that gives .wasm another type cannot stream it.
      var type = response.headers.get('Content-Type') || '';
      if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(type)) {
        return WebAssembly.compileStreaming(response);
      }
      return response.arrayBuffer().then(function(bytes) {
        return WebAssembly.compile(bytes);
      });
    });
  }

  function wasmFromScript() {
    return loadScript(wasmScript).then(function() {
      var text = window.quarvelingdromeWasm;
      delete window.quarvelingdromeWasm;
      if (typeof text !== 'string') throw new Error('is damaged or incomplete');
      var chars = atob(text);
      var bytes = new Uint8Array(chars.length);
      for (var i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
      return WebAssembly.compile(bytes);
    });
  }

  // The compiled module and the file it came from.
  var compiled = fromDisk ? wasmFromScript().then(from(wasmScript)) :
    fetchWasm().then(from(wasmFile), function(fetchError) {
      // The .wasm is missing or refused by the host: the bytes in the script still play.
      return wasmFromScript().then(from(wasmScript), function() {
        throw fetchError;
      });
    });
  function from(file) {
    return function(module) {
      return {module: module, file: file};
    };
  }
  // Says why, even before the game's script asks for the WebAssembly.
  compiled.catch(function(error) {
    explainFile(fromDisk ? wasmScript : wasmFile, error.message);
  });

  // The build the WebAssembly belongs to, as build_id.py marked it: a custom section with the id
  // that the game's script carries too (Module.buildId). Files from two builds (a host half
  // updated, a cache that kept one of them) would fail in stranger ways, or not at once.
  var buildSection = 'quarvelingdrome.build';
  function buildOf(module) {
    var sections = WebAssembly.Module.customSections(module, buildSection);
    if (sections.length !== 1) return '';
    return String.fromCharCode.apply(null, new Uint8Array(sections[0]));
  }

  window.Module = {
    // The game's script hands over its imports here instead of fetching the file itself.
    instantiateWasm: function(imports, receiveInstance) {
      var file = wasmFile;
      compiled.then(function(wasm) {
        file = wasm.file;
        if (buildOf(wasm.module) !== Module.buildId) {
          explainFile(file, 'comes from another build than ' + gameScript);
          return null;
        }
        return WebAssembly.instantiate(wasm.module, imports);
      }).then(function(instance) {
        if (instance) receiveInstance(instance);
      }, function(error) {
        // A failed compile has said why already; this is an instance that would not start.
        if (error instanceof WebAssembly.LinkError) {
          explainFile(file, 'does not belong with ' + gameScript + ' (' + error.message + ')');
        } else if (!started()) {
          explain('The game could not start: ' + error + '. Reload the page to try again.');
        }
      });
      return {};
    },
    onRuntimeInitialized: function() {
      running = true;
    },
    onAbort: function() {
      explain('The game stopped with an error; reload the page to play again.');
    },
  };

  // The game's script once the page is read, as it paints on the page's scene.
  whenRead(function() {
    loadScript(gameScript).then(checkGameScript, gameScriptMissing);
    document.getElementById('scene').focus({preventScroll: true});  // keys to the game, no scroll
  });
  function checkGameScript() {
    if (!Module.scriptComplete) {
      explainFile(gameScript, 'is damaged or incomplete');
    }
  }
  function gameScriptMissing() {
    if (refusedByPolicy) {
      explainFile(gameScript, 'was refused');
      return;
    }
    explain('The game\'s file ' + gameScript + ' did not load. Keep it beside index.html, or ' +
        'serve this folder with any static file server (for example: python3 -m http.server) ' +
        'and open the address it prints.');
  }
})();
