// The page as an app that plays offline (prepended to quarvelingdrome.js). Where the page is
// served, it links its app manifest (manifest.webmanifest: the name, colours and icons the browser
// installs it with) and, once the page has loaded, registers its service worker
// (service-worker.js), which keeps the page's files so that the game opens with no network.
// Opened from disk neither applies (a page there may not fetch its manifest, and browsers allow no
// service worker there): the page plays as before.
(function() {
  'use strict';

  if (!/^https?:$/.test(location.protocol)) return;
  var manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);

  // Only in a secure context (https, or this machine) does the browser offer service workers.
  if (!('serviceWorker' in navigator)) return;
  function register() {
    navigator.serviceWorker.register('service-worker.js').catch(function(error) {
      // Without it the page still plays; it only does not open offline.
      console.warn('The page cannot be kept for playing offline: ' + error.message);
    });
  }
  // After the load and the game's first frame (page.js), so that the worker's own fetching of the
  // files slows neither the first visit's download of the game nor its start.
  var loaded = document.readyState === 'complete';
  var shown = false;
  function registerWhenReady() {
    if (loaded && shown) register();
  }
  if (!loaded) {
    window.addEventListener('load', function() {
      loaded = true;
      registerWhenReady();
    });
  }
  Module.page.afterFirstFrame(function() {
    shown = true;
    registerWhenReady();
  });
})();
