// The app's service worker: on the first visit it keeps the app's few files, and from then on
// answers from them, so the game opens and plays with no network. A new build has a new
// version, whose worker fetches the files anew and drops the old ones.
var VERSION = 'quillfen-{{{ VERSION }}}';
var FILES = {{{ FILES }}};

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(VERSION).then(function(cache) { return cache.addAll(FILES); })
    .then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(n) { return n !== VERSION; }).map(function(n) { return caches.delete(n); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // Any page of the app (with ?scene= or not) is the one page.
  var key = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(VERSION).then(function(cache) {
    return cache.match(key, {ignoreSearch: true}).then(function(hit) { return hit || fetch(request); });
  }));
});
