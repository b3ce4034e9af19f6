// The offline copy: every file of the site, cached under the site's version
// when the worker installs, then served from the cache first. A new build has
// a new version: its worker caches the new files and drops the old ones.
const VERSION = '@SITE_VERSION@';
const CACHE = 'aliftaxi-' + VERSION;
importScripts('site.js');

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      // The page has just loaded these: hashed names come from the browser's
      // cache as they are, the rest are revalidated, so the offline copy
      // costs almost nothing more over the wire (and arrives compressed).
      .then((cache) => cache.addAll(self.aliftaxiSite.files.map((f) =>
        new Request(f, { cache: /^aliftaxi\.[0-9a-f]{12}\./.test(f) ? 'default' : 'no-cache' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('aliftaxi-') && k !== CACHE)
        .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true })
      .then((hit) => hit || fetch(request).then((response) => {
        // A names font is fetched only when a label first needs it; kept
        // from then on, so names still show offline.
        if (response.ok && /\/names-[a-z]+\.[0-9a-f]{12}\.ttf$/.test(new URL(request.url).pathname))
          cache.put(request, response.clone());
        return response;
      }))));
});
