// A static server for the built page, on 127.0.0.1 and a port the system picks; setDown(true)
// stands for the network gone. `headers` go with every answer (a Content-Security-Policy);
// `requests` counts the GETs for each file of the site, `heads` the HEADs (the page's question
// whether a hall serves it), `failed` lists every request it could not answer.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
};

export function serve(root, { headers = {} } = {}) {
  let down = false;
  const requests = {};
  const heads = {};
  const failed = [];
  const server = createServer(async (request, response) => {
    // The network gone: the connection fails, as when the browser cannot reach the site.
    if (down) return request.socket.destroy();
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const counts = request.method === "HEAD" ? heads : requests;
    counts[path] = (counts[path] || 0) + 1;
    const file = join(root, path.endsWith("/") ? path + "index.html" : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": kTypes[extname(file)] || "application/octet-stream", ...headers });
      response.end(body);
    } catch {
      failed.push(`${request.method} ${path}`);
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      port: server.address().port,
      requests,
      heads,
      failed,
      close: () => new Promise((done) => server.close(done)),
      setDown: (value) => { down = value; },
    }));
  });
}
