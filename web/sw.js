"use strict";
// Keeps the page for playing without the network: every file of one version of the site in a
// cache of that version's name, served from there. A new version is fetched whole and checked
// file by file against the digests below (written by the build) before it takes over, and
// then the caches of older versions go: a page never runs on files of two versions.
const kVersion = "@BLOXEN_SITE_VERSION@";
const kFiles = {@BLOXEN_SITE_FILES@};
const kCache = "bloxen-" + kVersion;

async function digest(bytes) {
  const sum = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(sum.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    try {
      for (const [name, sum] of Object.entries(kFiles)) {
        const response = await fetch(name, { cache: "no-store" });
        if (!response.ok || (await digest(await response.clone().arrayBuffer())) !== sum) {
          throw new Error(`${name} on the server is not of version ${kVersion}`);
        }
        await cache.put(name, response);
      }
    } catch (error) {
      // Half a version is none: the one in use stays.
      await caches.delete(kCache);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("bloxen-") && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The site is one page: every navigation in it gets the page.
    const kept = await cache.match(request.mode === "navigate" ? "index.html" : request,
                                   { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
