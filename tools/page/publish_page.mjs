// Publishes the built page into a folder a server can hand out as it stands:
//
//   node tools/page/publish_page.mjs BUILT_DIR ICON_SVG OUT_DIR
//
// The script, wasm and data get content-hashed names, so that they can be cached for good; the
// page, the manifest, the service worker and the icons are written around them; every file is
// also written precompressed (.br and .gz) for the server to send as the browser asks.
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { basename, extname, join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const ICON_NIGHT = "#070A1E"; // the icon's own background, under a maskable icon
const PAGE_COLOUR = "#000000"; // the page's letterbox, its splash and its bar

function Hash(bytes) {
  return createHash("sha256").update(bytes).digest("hex").slice(0, 12);
}

// NAME.HASH.EXT for a built file; returns the new name.
function PublishHashed(built, out, name) {
  const bytes = readFileSync(join(built, name));
  const ext = extname(name);
  const hashed = `${basename(name, ext)}.${Hash(bytes)}${ext}`;
  writeFileSync(join(out, hashed), bytes);
  return { name: hashed, size: bytes.length };
}

// The icon drawn at SIZE pixels; `maskable` keeps it inside the middle 80 %, the part every
// launcher's mask leaves, on the icon's own background.
function RenderIcon(svg, size, maskable) {
  let source = svg;
  if (maskable) {
    const inner = svg.replace(/^[\s\S]*?<svg[^>]*>/, "").replace(/<\/svg>\s*$/, "");
    source = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128" width="128" height="128">` +
             `<rect width="128" height="128" fill="${ICON_NIGHT}"/>` +
             `<g transform="translate(12.8 12.8) scale(0.8)">${inner}</g></svg>`;
  }
  return execFileSync("rsvg-convert", ["-w", String(size), "-h", String(size), "-f", "png"], { input: source });
}

// A .ico holding PNG images (every browser reads those).
function Ico(pngs) {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({ size, png }, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4); // planes
    header.writeUInt16LE(32, at + 6); // bits per pixel
    header.writeUInt32LE(png.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...pngs.map((p) => p.png)]);
}

function WriteIcons(svgFile, out) {
  const svg = readFileSync(svgFile, "utf8");
  const icons = {};
  for (const [key, size, maskable] of [["any192", 192, false], ["any512", 512, false],
                                       ["maskable512", 512, true], ["apple", 180, true]]) {
    const png = RenderIcon(svg, size, maskable);
    const name = `icon-${key}.${Hash(png)}.png`;
    writeFileSync(join(out, name), png);
    icons[key] = name;
  }
  writeFileSync(join(out, "favicon.ico"), Ico([16, 32, 48].map((size) => ({ size, png: RenderIcon(svg, size, false) }))));
  return icons;
}

function Manifest(icons) {
  return JSON.stringify({
    name: "Orbita",
    short_name: "Orbita",
    lang: "es",
    start_url: "./",
    scope: "./",
    display: "standalone",
    orientation: "portrait",
    background_color: PAGE_COLOUR,
    theme_color: PAGE_COLOUR,
    icons: [
      { src: icons.any192, sizes: "192x192", type: "image/png", purpose: "any" },
      { src: icons.any512, sizes: "512x512", type: "image/png", purpose: "any" },
      { src: icons.maskable512, sizes: "512x512", type: "image/png", purpose: "maskable" },
    ],
  }, null, 1);
}

function Compress(out) {
  for (const name of readdirSync(out)) {
    if (name.endsWith(".br") || name.endsWith(".gz")) continue;
    const bytes = readFileSync(join(out, name));
    const forms = {
      ".br": brotliCompressSync(bytes, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
      }),
      ".gz": gzipSync(bytes, { level: 9 }),
    };
    // Pictures are compressed already: a copy that saves little is not worth a second form.
    for (const [suffix, packed] of Object.entries(forms)) {
      if (packed.length < bytes.length * 0.9) writeFileSync(join(out, name + suffix), packed);
    }
  }
}

function Main([built, iconSvg, out]) {
  if (!built || !iconSvg || !out) {
    console.error("usage: publish_page.mjs BUILT_DIR ICON_SVG OUT_DIR");
    process.exit(2);
  }
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const js = PublishHashed(built, out, "orbita.js");
  const wasm = PublishHashed(built, out, "orbita.wasm");
  const data = PublishHashed(built, out, "orbita.data");
  const synth = PublishHashed(built, out, "orbita-synth.js");
  const icons = WriteIcons(iconSvg, out);
  const manifestText = Manifest(icons);
  const manifest = `manifest.${Hash(manifestText)}.webmanifest`;
  writeFileSync(join(out, manifest), manifestText);

  const page = { js: js.name, wasm: wasm.name, data: data.name, synth: synth.name, sizes: { wasm: wasm.size, data: data.size } };
  const html = readFileSync(join(built, "index.html"), "utf8")
    .replaceAll("@MANIFEST@", manifest)
    .replaceAll("@JS@", js.name)
    .replaceAll("@APPLE_ICON@", icons.apple)
    .replaceAll("@ICON@", icons.any192)
    .replaceAll("@THEME@", PAGE_COLOUR)
    .replace("/*@PAGE_FILES@*/null", JSON.stringify(page));
  writeFileSync(join(out, "index.html"), html);

  // The worker's list names every file of this version; its cache is named after all of them.
  const precache = ["./", js.name, wasm.name, data.name, synth.name, manifest, ...Object.values(icons), "favicon.ico"];
  const version = Hash(precache.join("\n") + html);
  const worker = readFileSync(join(built, "sw.js"), "utf8")
    .replace("/*@VERSION@*/null", JSON.stringify(version))
    .replace("/*@PRECACHE@*/null", JSON.stringify(precache));
  writeFileSync(join(out, "sw.js"), worker);
  Compress(out);
}

Main(process.argv.slice(2));
