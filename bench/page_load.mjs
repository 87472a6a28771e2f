// What the page costs a phone to open: the bytes of a first and a repeat visit on the wire, the
// time until the game is ready on a slow network with the CPU slowed as a phone's is, and the
// longest wait between frames around the first tap.
// Debian's chromium through playwright-core (tests/web's), over the published page folder.
//
//   node bench/page_load.mjs [PAGE_DIR]        (scripts/bench runs it after scripts/web)
//
// Prints the figures of each run, then "Goals:" with one "ok" or "MISS" line per goal, as the
// native benchmarks do. The times depend on the machine; the bytes do not.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Serve } from "../scripts/web-server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests/web/package.json"))("playwright-core");
const pageDir = resolve(process.argv[2] ?? join(root, "build/web"));
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const NETWORK = { mbps: 9, latencyMs: 85 };
const CPU_SLOWDOWN = 4;
const RUNS = 3;
const GOALS = { firstVisitKB: 900, repeatVisitKB: 20, readyMs: 3000, firstTapGapMs: 100 };

function Chromium() {
  if (process.env.ORBITA_CHROMIUM) return process.env.ORBITA_CHROMIUM;
  return execFileSync("which", ["chromium"], { encoding: "utf8" }).trim();
}

// One visit in a fresh profile, then a reload once the worker keeps the page.
async function Visit(server) {
  const profile = mkdtempSync(join(tmpdir(), "orbita-page-load-"));
  const context = await chromium.launchPersistentContext(profile, {
    ...PHONE,
    executablePath: Chromium(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: NETWORK.latencyMs,
      downloadThroughput: (NETWORK.mbps * 1e6) / 8, uploadThroughput: (NETWORK.mbps * 1e6) / 8,
    });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
    const ready = () => page.waitForFunction(() => window.orbita && window.orbita.ready, null, { timeout: 120000 })
      .then(() => page.evaluate(() => orbita.readyMs));
    const sent0 = server.bytesSent;
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const readyMs = await ready();
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const firstVisit = server.bytesSent - sent0;
    // The first tap, once the start screen has shown for a moment: the longest gap between frames
    // in the second around it (the audio context opens in it).
    await page.waitForTimeout(3000);
    await page.evaluate(() => {
      window.benchGaps = [];
      let last = performance.now();
      const frame = (t) => {
        window.benchGaps.push(t - last);
        last = t;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    await page.waitForTimeout(300);
    await page.touchscreen.tap(30, 30);
    await page.waitForTimeout(700);
    const firstTapGapMs = Math.max(...(await page.evaluate(() => window.benchGaps)));
    const sent1 = server.bytesSent;
    await page.reload();
    const reloadReadyMs = await ready();
    await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.update()));
    return { readyMs, reloadReadyMs, firstTapGapMs, firstVisitKB: firstVisit / 1000, repeatVisitKB: (server.bytesSent - sent1) / 1000 };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await Serve(pageDir);
try {
  const runs = [];
  for (let i = 0; i < RUNS; ++i) {
    const run = await Visit(server);
    runs.push(run);
    console.log(JSON.stringify(Object.fromEntries(Object.entries(run).map(([k, v]) => [k, Math.round(v)]))));
  }
  const figures = {
    firstVisitKB: median(runs.map((r) => r.firstVisitKB)),
    repeatVisitKB: median(runs.map((r) => r.repeatVisitKB)),
    readyMs: median(runs.map((r) => r.readyMs)),
    firstTapGapMs: median(runs.map((r) => r.firstTapGapMs)),
  };
  const lines = [
    ["firstVisitKB", `first visit on the wire: ${Math.round(figures.firstVisitKB)} KB`, `<= ${GOALS.firstVisitKB} KB`],
    ["repeatVisitKB", `repeat visit on the wire: ${Math.round(figures.repeatVisitKB)} KB`, `<= ${GOALS.repeatVisitKB} KB`],
    ["firstTapGapMs", `longest gap between frames around the first tap, CPU slowed ${CPU_SLOWDOWN}x (median of ${RUNS}): ${Math.round(figures.firstTapGapMs)} ms`, `<= ${GOALS.firstTapGapMs} ms`],
    ["readyMs", `ready at ${NETWORK.mbps} Mbps / ${NETWORK.latencyMs} ms, CPU slowed ${CPU_SLOWDOWN}x (median of ${RUNS}): ${Math.round(figures.readyMs)} ms`, `<= ${GOALS.readyMs} ms`],
  ];
  console.log("Goals:");
  for (const [key, text, goal] of lines) console.log(`  ${figures[key] <= GOALS[key] ? "ok" : "MISS"} ${text} (goal ${goal})`);
} finally {
  server.close();
}
