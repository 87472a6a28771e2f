// Serves a built page folder over HTTP: node scripts/web-server.mjs DIR [HOST] [PORT]
// (port 0 picks a free one). The test imports Serve() to start one of its own.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

export function Serve(dir, host = "127.0.0.1", port = 0) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
    // Only what lies in the folder.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ready) => server.listen(port, host, () => ready(server)));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, host = "127.0.0.1", port = "8080"] = process.argv.slice(2);
  const server = await Serve(dir, host, Number(port));
  const { port: bound } = server.address();
  console.log(`Orbita: http://${host === "0.0.0.0" ? "<this machine's address>" : host}:${bound}/ (Ctrl-C stops)`);
}
