// Serves a published page folder over HTTP: node scripts/web-server.mjs DIR [HOST] [PORT]
// (port 0 picks a free one). The test imports Serve() to start one of its own.
//
// A file is sent as its precompressed .br or .gz beside it when the browser takes that encoding.
// Names with a content hash (orbita.1a2b3c4d5e6f.wasm) never change and are cached for a year;
// the page, the worker, the favicon are asked for again each time ("no-cache").
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { basename, extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".webmanifest": "application/manifest+json",
};
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

// The encodings the request takes, best first, that we keep files for.
function Encodings(header = "") {
  const taken = header.split(",").map((part) => {
    const [name, ...params] = part.trim().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return { name: name.trim(), q: q ? Number(q.slice(2)) : 1 };
  }).filter((e) => e.q > 0).map((e) => e.name);
  return [["br", ".br"], ["gzip", ".gz"]].filter(([name]) => taken.includes(name));
}

async function ReadBest(file, acceptEncoding) {
  for (const [encoding, suffix] of Encodings(acceptEncoding)) {
    try {
      return { body: await readFile(file + suffix), encoding };
    } catch {}
  }
  return { body: await readFile(file), encoding: null };
}

export function Serve(dir, host = "127.0.0.1", port = 0) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Only what lies in the folder, and never the compressed copies by their own names.
    if ((file !== root && !file.startsWith(root + sep)) || /\.(br|gz)$/.test(file)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const { body, encoding } = await ReadBest(file, req.headers["accept-encoding"]);
      const headers = {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Cache-Control": HASHED.test(basename(file)) ? "public, max-age=31536000, immutable" : "no-cache",
        "Vary": "Accept-Encoding",
        "Content-Length": body.length,
      };
      if (encoding) headers["Content-Encoding"] = encoding;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      if (req.method !== "HEAD") server.bytesSent += body.length;
    } catch {
      res.writeHead(404).end();
    }
  });
  // What the bodies came to, as sent: the test's measure of a visit.
  server.bytesSent = 0;
  return new Promise((ready) => server.listen(port, host, () => ready(server)));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, host = "127.0.0.1", port = "8080"] = process.argv.slice(2);
  const server = await Serve(dir, host, Number(port));
  const { port: bound } = server.address();
  console.log(`Orbita: http://${host === "0.0.0.0" ? "<this machine's address>" : host}:${bound}/ (Ctrl-C stops)`);
}
