// sw.js -- keeps GobRun's site for offline play. On install it stores the page, everything the
// page names, the manifest's icons and the module's .wasm; each request then goes to the network
// first, and what comes back replaces the stored copy, so a new build is played at the next load;
// without a network the stored copy answers.
'use strict';
const Store = 'gobrun';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const page = await fetch('./', {cache: 'no-cache'});
    const html = await page.clone().text();
    const named = Array.from(html.matchAll(/\s(?:src|href)="([^"#:?]+)"/g), (m) => m[1]);
    const manifest = await fetch('manifest.json', {cache: 'no-cache'}).then((r) => r.json()).catch(() => ({}));
    const icons = (manifest.icons || []).map((icon) => icon.src);
    const store = await caches.open(Store);
    await store.put('./', page);
    await store.addAll([...new Set(['gobrun.js', 'gobrun.wasm', ...named, ...icons])]
      .map((url) => new Request(url, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== Store) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const store = await caches.open(Store);
    try {
      const response = await fetch(request, {cache: 'no-cache'});
      if (response.ok) await store.put(request, response.clone());
      return response;
    } catch (e) {
      const kept = await store.match(request, {ignoreSearch: true});
      if (kept) return kept;
      throw e;
    }
  })());
});
