"use strict";
// Keeps the page for playing without the network: every file of one version of the site in a
// cache of that version's name, served from there. A new version is fetched whole and checked
// file by file against the digests below (written by the build); it then waits until no page
// of the old one is open, or until a page's player asks for it (its Reload), and only then
// takes over and the caches of older versions go. A page keeps its program in memory from its
// start, so one running when another took the new version never mixes the two.
(() => {
  const version = "@BLOXEN_SITE_VERSION@";
  const files = {@BLOXEN_SITE_FILES@};
  const name = "bloxen-" + version;

  async function digest(bytes) {
    const sum = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(sum.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
  }

  // The file of this version: from the browser's cache where it holds it (what the page
  // fetched on the first visit), else from the site; null when neither has it.
  async function fetchOf(file) {
    for (const cache of ["force-cache", "no-cache"]) {
      const response = await fetch(file, { cache });
      if (response.ok && (await digest(await response.clone().arrayBuffer())) === files[file]) {
        return response;
      }
    }
    return null;
  }

  self.addEventListener("install", (event) => event.waitUntil((async () => {
    const cache = await caches.open(name);
    try {
      for (const file in files) {
        const response = await fetchOf(file);
        if (!response) throw Error(file + " is not of version " + version);
        await cache.put(file, response);
      }
    } catch (error) {
      // Half a version is none: the one in use stays.
      await caches.delete(name);
      throw error;
    }
  })()));

  self.addEventListener("message", (event) => {
    if (event.data === "take over") self.skipWaiting();
  });

  self.addEventListener("activate", (event) => event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith("bloxen-") && key !== name) await caches.delete(key);
    }
    await self.clients.claim();
  })()));

  // The page is its folder's own path (with any query: ?watch=3, ?challenge); a server may
  // answer other paths beside it (a hall's table, its metrics, a recording), so any other
  // navigation goes to the network as it is, and so does what the cache lacks (another
  // site's, anything but a GET).
  const page = new URL("./", self.location);
  const ownPage = (url) => url.origin === page.origin &&
    (url.pathname === page.pathname || url.pathname === page.pathname + "index.html");
  // Without a network, the page's question whether a hall of fame serves it (a HEAD of its
  // own address, which no cache holds) is answered "none" here, so that a page played offline
  // logs no failed request.
  self.addEventListener("fetch", (event) => {
    const request = event.request;
    const navigation = request.mode === "navigate";
    if (navigation && !ownPage(new URL(request.url))) return;
    event.respondWith(caches.open(name)
      .then((cache) => cache.match(navigation ? "index.html" : request, { ignoreSearch: true }))
      .then((kept) => kept || fetch(request).catch((error) => {
        if (request.method !== "HEAD") throw error;
        return new Response();
      })));
  });
})();
