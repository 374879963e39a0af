"use strict";
// Keeps the page for playing without the network: every file of one version of the site in a
// cache of that version's name, served from there. A new version is fetched whole and checked
// file by file against the digests below (written by the build) before it takes over, and
// then the caches of older versions go: a page never runs on files of two versions.
(() => {
  const version = "@BLOXEN_SITE_VERSION@";
  const files = {@BLOXEN_SITE_FILES@};
  const name = "bloxen-" + version;

  async function digest(bytes) {
    const sum = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(sum.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
  }

  self.addEventListener("install", (event) => event.waitUntil((async () => {
    const cache = await caches.open(name);
    try {
      for (const file in files) {
        const response = await fetch(file, { cache: "no-store" });
        if (!response.ok || (await digest(await response.clone().arrayBuffer())) !== files[file]) {
          throw Error(file + " is not of version " + version);
        }
        await cache.put(file, response);
      }
    } catch (error) {
      // Half a version is none: the one in use stays.
      await caches.delete(name);
      throw error;
    }
    await self.skipWaiting();
  })()));

  self.addEventListener("activate", (event) => event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith("bloxen-") && key !== name) await caches.delete(key);
    }
    await self.clients.claim();
  })()));

  // What the cache lacks (another site's, anything but a GET) goes to the network as it is;
  // without a network it is answered 503 (the page's question for a hall of fame, api/, then
  // fails quietly rather than as an error of the page).
  // The site is one page: every navigation in it gets the page.
  self.addEventListener("fetch", (event) => {
    const request = event.request;
    event.respondWith(caches.open(name)
      .then((cache) => cache.match(request.mode === "navigate" ? "index.html" : request,
                                   { ignoreSearch: true }))
      .then((kept) => kept || fetch(request).catch(() => new Response("", { status: 503 }))));
  });
})();
