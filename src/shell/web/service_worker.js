// The page's service worker (service-worker.js in the page's folder; written at build time by
// service_worker.py, which fills in the build below). On the first visit it keeps every file the
// page needs in a cache of its own, so the game opens and plays with no network afterwards and the
// browser can install the page as an app. The cache is named by the build's content hash: a new
// build is a new worker, which fills a new cache, takes over and throws the old cache away.
'use strict';

// {hash, files: [{name, integrity}]}: the hash of the whole build and each file with the hash of
// its bytes, as the browser's subresource integrity writes it.
var build = /* BUILD */ null;

// Caches are shared by everything on the same origin: the name carries the page's folder, so two
// copies of the game on one host keep and clear only their own.
var prefix = 'quarvelingdrome ' + self.registration.scope + ' ';
var cacheName = prefix + build.hash;
var names = build.files.map(function(file) {
  return file.name;
});

// Every file fetched afresh (revalidated against the browser's HTTP cache) and checked against its
// hash: a host caught half way through an update fails the install, leaves no cache behind, and
// the build already kept goes on serving until the host is consistent again (the browser tries
// again on a later visit).
self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(cacheName).then(function(cache) {
    return cache.addAll(build.files.map(function(file) {
      return new Request(file.name, {cache: 'no-cache', integrity: file.integrity});
    }));
  }).catch(function(error) {
    return caches.delete(cacheName).then(function() {
      throw error;
    });
  }).then(function() {
    return self.skipWaiting();  // a new build takes over at once; the page playing keeps running
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(keys) {
    return Promise.all(keys.filter(function(key) {
      return key.indexOf(prefix) === 0 && key !== cacheName;
    }).map(function(key) {
      return caches.delete(key);
    }));
  }).then(function() {
    return self.clients.claim();  // the page that registered this worker plays offline from now
  }));
});

// The page's own files from the cache; anything else (the WebAssembly as a script, which only a
// page opened from disk needs) from the network as usual.
self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (names.indexOf(name) < 0) return;
  event.respondWith(caches.open(cacheName).then(function(cache) {
    return cache.match(name);
  }).then(function(kept) {
    return kept || fetch(request);
  }));
});
