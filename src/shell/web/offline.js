// The page as an app that plays offline (an emscripten JavaScript library; see page_seam.h). Where
// the page is served, it links its app manifest (manifest.webmanifest: the name, colours and icons
// the browser installs it with) and, once the page has loaded and shown its first frame, registers
// its service worker (service-worker.js), which keeps the page's files so that the game opens with
// no network. Opened from disk neither applies (a page there may not fetch its manifest, and
// browsers allow no service worker there): the page plays as before.
mergeInto(LibraryManager.library, {
  $PageOffline: {
    served: function() {
      return /^https?:$/.test(location.protocol);
    },
    register: function() {
      navigator.serviceWorker.register('service-worker.js').catch(function(error) {
        // Without it the page still plays; it only does not open offline.
        console.warn('The page cannot be kept for playing offline: ' + error.message);
      });
    },
  },

  page_start_offline__deps: ['$PageOffline'],
  page_start_offline: function() {
    if (!PageOffline.served()) return;
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
  },

  // After the load and the game's first frame, so that the worker's own fetching of the files
  // slows neither the first visit's download of the game nor its start. Only in a secure context
  // (https, or this machine) does the browser offer service workers.
  page_keep_offline__deps: ['$PageOffline'],
  page_keep_offline: function() {
    if (!PageOffline.served() || !('serviceWorker' in navigator)) return;
    if (document.readyState === 'complete') {
      PageOffline.register();
    } else {
      window.addEventListener('load', PageOffline.register);
    }
  },
});
