// The page's service worker: the files of one version kept in one cache and served from it, so the
// game opens offline and a repeat visit downloads nothing. tools/page/publish_page.mjs writes the
// version and the list.
//
// A new version installs beside the old one and waits: the old one keeps serving the page that is
// open (a level in play never changes under the player). The page asks a waiting version to take
// over when it starts, before the game has loaded (index.html).
const VERSION = /*@VERSION@*/null;
const PRECACHE = /*@PRECACHE@*/null;
const CACHE = `orbita-${VERSION}`;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // A hashed name is those bytes for good, so the browser's cache may answer (the page has just
    // downloaded them); the page itself is asked of the server.
    await cache.addAll(PRECACHE.map((url) => new Request(url, { cache: /\.[0-9a-f]{12}\./.test(url) ? "default" : "no-cache" })));
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("orbita-") && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // Every address of the page (?seed=, ?dev=1) is the one page.
    const cached = request.mode === "navigate" ? await cache.match("./") : await cache.match(request);
    return cached ?? fetch(request);
  })());
});

// A tapped reminder brings the game's tab forward, or opens the game when none is open.
self.addEventListener("notificationclick", (event) => {
  event.notification.close();
  event.waitUntil((async () => {
    const tabs = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
    const game = tabs.find((tab) => new URL(tab.url).origin === self.location.origin);
    if (game) return game.focus();
    return self.clients.openWindow(self.registration.scope);
  })());
});
