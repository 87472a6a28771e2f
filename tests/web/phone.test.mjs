// The page in a phone's browser: Debian's chromium with a phone's viewport and touch, driven by
// playwright-core. Taps through the route (Jugar, level 1 on the map, its "start"), swipes a swap that
// matches, sees the score change, taps "‹" and finds the exit confirmation, goes back and hides the
// tab and finds it again (the audio suspended while hidden), buys booster one's
// pack through its "+" without leaving the level, reloads and finds the stored progress kept,
// collects the life gift and sees its reminder shown when due, or at the next start when the page was
// closed, once (the permission asked for then, never at load; refused, nothing shows), turns the phone;
// checks that the page can be installed and opens offline; checks that the same seed deals the same board as the headless runner, that a replay the runner recorded plays back alike in the page and one the page recorded alike in the runner, and that "Repetición" plays a win back in the page. Screenshots of every step are kept in
// build/web-test/ for review.
//
//   node tests/web/phone.test.mjs [PAGE_DIR] [RUNNER]     (scripts/test runs it after scripts/web)
//
// Each step is one entry of STEPS, so that the route grows (a map before the level) by adding
// entries, not by rewriting the test.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { Serve } from "../../scripts/web-server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = resolve(process.argv[2] ?? join(root, "build/web"));
const runner = resolve(process.argv[3] ?? join(root, "build/release/app/orbita"));
const shots = join(root, "build/web-test");
const SEED = 7;
// ORBITA_CPU_SLOWDOWN=4 slows the page's CPU as a phone's is (Chromium's emulation), from the
// first swipe on, for the cascade's figures; the steps are the same.
const CPU_SLOWDOWN = Number(process.env.ORBITA_CPU_SLOWDOWN ?? 1);
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
// Phones from 9:16 to about 9:19.5, one with a notch and a home bar (Chromium's emulation of the
// safe-area insets), and a 3:4 tablet, which shows the 9:16 screen with bars at its sides.
const VIEWPORTS = [
  { width: 390, height: 844 },
  { width: 390, height: 844, insets: { top: 47, bottom: 34 } },
  { width: 360, height: 640 },
  { width: 412, height: 915 },
  { width: 768, height: 1024, sideBars: true },
];
// Every screen, loaded at once, and the services' own screens opened from the menu.
const SCREENS = [
  ["start", "Start"], ["map-world1", "World1"], ["map-world2", "World2"], ["level", "Level 1", "MessageButton"], ["menu", "Main"],
  ["shop", "Shop"], ["gift", "Gift"], ["life-gift", "LifeGift"], ["logros", "Main", "AchievementsButton"],
  ["clasificacion", "Main", "LeaderboardButton"],
];
// Each screen at 390 × 844, for docs/web.md (docs/screenshots/ keeps copies).
const screenShots = join(shots, "screens");
// The screen changes timed at a CPU slowed 4×: the button tapped and the scene it opens ("#NAME":
// the window of that name over the screen).
const HITCH_SLOWDOWN = 4;
const SCREEN_CHANGES = [["PlayButton", "World1"], ["Open1", "Level 1"], ["MapButton", "World1"], ["MenuButton", "Main"],
  ["ShopButton", "Shop"], ["BackButton", "Main"], ["GiftButton", "Gift"], ["LifeGiftButton", "LifeGift"], ["HomeButton", "Main"],
  ["AchievementsButton", "#AchievementsScreen"], ["CloseButton", "Main"], ["LeaderboardButton", "#LeaderboardScreen"]];

// Users' browsers may live elsewhere: ORBITA_CHROMIUM, else chromium on PATH.
function FindChromium() {
  if (process.env.ORBITA_CHROMIUM) return process.env.ORBITA_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (or set ORBITA_CHROMIUM)");
}

function Fail(text) {
  throw new Error(text);
}

// The runner's JSON lines (the game may print other lines too).
function RunnerDumps(script) {
  const data = join(shots, "runner-data");
  rmSync(data, { recursive: true, force: true });
  const file = join(shots, "runner-steps.jsonl");
  writeFileSync(file, script.map((s) => JSON.stringify(s)).join("\n") + "\n");
  const out = execFileSync(runner, ["--headless", "--seed", String(SEED), "--data-dir", data, "--script", file], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
  return out.split("\n").filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
}

// A swap of two neighbours that lines up three or more of a kind; null when the board has none.
function MatchingSwap(board) {
  const { width, height, cells } = board;
  const kind = (g, x, y) => (x >= 0 && y >= 0 && x < width && y < height && g[y][x] ? g[y][x] : null);
  const lines = (g, x, y) => {
    const k = kind(g, x, y);
    if (!k) return false;
    const run = (dx, dy) => {
      let n = 0;
      for (let i = 1; kind(g, x + dx * i, y + dy * i) === k; ++i) ++n;
      return n;
    };
    return run(1, 0) + run(-1, 0) >= 2 || run(0, 1) + run(0, -1) >= 2;
  };
  const grid = cells.map((row) => row.map((c) => (c.tile === "Normal" && c.piece && !c.piece.bomb ? c.piece.value : null)));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      for (const [dx, dy] of [[1, 0], [0, 1]]) {
        const [x2, y2] = [x + dx, y + dy];
        if (!kind(grid, x, y) || !kind(grid, x2, y2) || grid[y][x] === grid[y2][x2]) continue;
        const g = grid.map((r) => r.slice());
        [g[y][x], g[y2][x2]] = [g[y2][x2], g[y][x]];
        if (lines(g, x, y) || lines(g, x2, y2)) return { from: [x, y], to: [x2, y2] };
      }
    }
  }
  return null;
}

async function Main() {
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  const server = await Serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  // A profile of its own on disk: a browser's private window is never offered to install a page.
  const profile = join(shots, "profile");
  const context = await chromium.launchPersistentContext(profile, {
    ...PHONE,
    executablePath: FindChromium(),
    // Chromium's own sandbox cannot start as root; every other user keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    // SwiftShader gives headless chromium WebGL 2 on a machine without a GPU: the page draws
    // through it as on a phone.
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  // Every ask for the notifications' permission and every notification shown, counted over the
  // tab's loads: the game may ask only once a gift is collected.
  await context.addInitScript(() => {
    const count = (name) => sessionStorage.setItem(name, String(Number(sessionStorage.getItem(name) ?? 0) + 1));
    if (typeof Notification !== "undefined") {
      const ask = Notification.requestPermission.bind(Notification);
      Notification.requestPermission = (...args) => (count("test-asks"), ask(...args));
    }
    if (typeof ServiceWorkerRegistration !== "undefined") {
      const show = ServiceWorkerRegistration.prototype.showNotification;
      // Counted once the browser has it, so that getNotifications lists what was counted.
      ServiceWorkerRegistration.prototype.showNotification = function (...args) {
        return show.apply(this, args).then((done) => {
          count("test-shown");
          return done;
        });
      };
    }
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const touch = await context.newCDPSession(page);
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const query = (q) => page.evaluate((q) => orbita.query(q), q);
  const shot = (name) => page.screenshot({ path: join(shots, name + ".png") });
  // The centre of a UI object once it has stopped moving (panels slide and pop in).
  const centre = async (name) => {
    let last = null;
    for (let i = 0; i < 40; ++i) {
      const { objects } = await query({ dump: "objects" });
      const o = objects.find((o) => o.name === name && o.rect);
      const rect = o ? JSON.stringify(o.rect) : null;
      if (rect && rect === last) return (await query({ point: [o.rect[0] + o.rect[2] / 2, o.rect[1] + o.rect[3] / 2] })).css;
      last = rect;
      await page.waitForTimeout(150);
    }
    Fail(`no object "${name}" at rest on screen`);
  };
  const tap = async (name) => {
    const [x, y] = await centre(name);
    await page.touchscreen.tap(x, y);
  };
  // A finger down on one point, two moves and a lift on the other, one frame apart.
  const swipe = async ([x1, y1], [x2, y2]) => {
    const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: x1, y: y1 }] });
    await frame();
    await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: (x1 + x2) / 2, y: (y1 + y2) / 2 }] });
    await frame();
    await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: x2, y: y2 }] });
    await frame();
    await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await frame();
  };
  const hud = async () => (await query({ dump: "hud" })).hud ?? {};
  // The bars around the logical screen, in CSS pixels, and the screen the game lays out on.
  const bars = async ({ width, height }) => {
    const { screen, cssPerLogical } = await query({ screen: true });
    const [x0, y0] = (await query({ point: [0, 0] })).css;
    const [x1, y1] = (await query({ point: [540, screen.height] })).css;
    return { screen, cssPerLogical, left: x0, top: y0, right: width - x1, bottom: height - y1 };
  };
  // What a phone's player cannot use: a button shown outside the safe area or smaller than a
  // finger, a text wider than its box.
  const faults = (objects, screen, cssPerLogical) => {
    const found = [];
    // Per depth, whether the object there or one above it scrolls its content (a map) or shows
    // only to developers.
    const aside = [];
    for (const o of objects) {
      const under = o.depth > 0 && aside[o.depth - 1];
      aside[o.depth] = under || o.components.includes("ScrollRect") || o.components.includes("DeveloperOnly");
      if (!o.rect) continue;
      const [x, y, w, h] = o.rect;
      if (o.textWidth > w + 1) found.push(`${o.name} is ${o.textWidth} px wide in a box of ${w}`);
      const shown = y + h > 0 && y < screen.height;
      const dim = x <= 0 && y <= 0 && x + w >= 540 && y + h >= screen.height;
      if (!o.components.includes("Button") || !shown || dim || aside[o.depth]) continue;
      if (y < screen.safeTop - 1 || y + h > screen.height - screen.safeBottom + 1 || x < -1 || x + w > 541) {
        found.push(`${o.name} at ${o.rect} lies outside the safe area`);
      }
      if (Math.min(w, h) * cssPerLogical < 44 - 0.5) found.push(`${o.name} is ${Math.min(w, h) * cssPerLogical} CSS px`);
    }
    return found;
  };
  // The backend's first line names the painter it draws with.
  const painterLogged = async (name) => {
    const line = await page.evaluate(() => orbita.log.find((l) => l.includes("Web backend:")) ?? "");
    if (!line.includes("Web backend: " + name + ",")) Fail(`the log says "${line}", not ${name}`);
  };
  const ready = async () => {
    await page.waitForFunction(() => window.orbita && window.orbita.ready, null, { timeout: 15000 });
    return page.evaluate(() => orbita.readyMs);
  };
  // Every tile holds a piece and the board dump stops changing: the pieces have landed.
  // From the start screen through the map and the menu to the life gift.
  const toLifeGift = async () => {
    for (const [button, scene] of [["PlayButton", "World1"], ["MenuButton", "Main"], ["LifeGiftButton", "LifeGift"]]) {
      await tap(button);
      await page.waitForFunction((s) => orbita.query({ dump: "scene" }).scene?.name === s, scene, { timeout: 10000 });
    }
  };
  // The life gift comes again 30 minutes after the last (the page's clock is Playwright's).
  const collectLifeGiftAgain = async () => {
    await page.clock.fastForward("31:00");
    await page.waitForFunction(() => orbita.query({ dump: "object", object: "CollectButton" }).object?.active, null, { timeout: 10000 });
    await tap("CollectButton");
  };
  const settled = async () => {
    let last = "";
    for (let i = 0; i < 60; ++i) {
      const now = JSON.stringify(await query({ dump: "board" }));
      const board = JSON.parse(now).board;
      const cells = board ? board.cells.flat() : [];
      const full = cells.some((c) => c.piece) && cells.every((c) => c.tile !== "Normal" || c.piece);
      if (now === last && full) return board;
      last = now;
      await page.waitForTimeout(250);
    }
    Fail("the board never settled");
  };

  let state = {};
  const STEPS = [
    ["load the page", async () => {
      await page.goto(url);
      state.readyMs = await ready();
      await page.waitForTimeout(300);
    }],
    ["installable: a worker keeps the page", async () => {
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      state.firstVisitBytes = server.bytesSent;
      const { installabilityErrors } = await touch.send("Page.getInstallabilityErrors");
      if (installabilityErrors.length) Fail("not installable: " + JSON.stringify(installabilityErrors));
      const favicon = await page.evaluate(() => fetch("/favicon.ico").then((r) => r.status));
      if (favicon !== 200) Fail("favicon.ico answers " + favicon);
    }],
    ["a player with 100 coins", async () => {
      await page.evaluate(() => localStorage.setItem("orbita:coinValue", "i:100"));
      await page.reload();
      await ready();
      await page.waitForTimeout(300);
    }],
    ["tap Jugar", async () => {
      await tap("PlayButton");
      await page.waitForFunction(() => orbita.query({ dump: "scene" }).scene?.name === "World1", null, { timeout: 10000 });
    }],
    ["tap level 1 on the map", async () => {
      await tap("Open1");
      await page.waitForFunction(() => orbita.query({ dump: "hud" }).hud?.scene === "Level 1", null, { timeout: 10000 });
      await page.waitForTimeout(1200);
    }],
    ["tap start", async () => {
      await tap("MessageButton");
      state.board = await settled();
    }],
    ["the same seed deals the runner's board", async () => {
      const dumps = RunnerDumps([
        { step: "click", object: "PlayButton" },
        { step: "seconds", s: 1 },
        { step: "click", object: "Open1" },
        { step: "seconds", s: 2 },
        { step: "click", object: "MessageButton" },
        // Before the pieces start falling the board counts as still.
        { step: "seconds", s: 3 },
        { step: "until", what: "still", timeout: 20 },
        { step: "dump", what: "board" },
      ]);
      const theirs = dumps.find((d) => d.board) ?? Fail("the runner printed no board: " + JSON.stringify(dumps));
      // Member order differs between the two dumps; the values must not.
      const plain = (b) => JSON.stringify(b.cells.map((r) => r.map((c) => [c.tile, c.breakable, c.piece && [c.piece.value, c.piece.kind, c.piece.bomb]])));
      if (plain(theirs.board) !== plain(state.board)) {
        writeFileSync(join(shots, "boards.json"), JSON.stringify({ runner: theirs.board, browser: state.board }));
        Fail("the browser's board differs from the runner's for seed " + SEED + " (both in boards.json)");
      }
    }],
    ["a replay the runner recorded plays back the same in the page", async () => {
      const data = join(shots, "replay-data");
      const file = join(shots, "level3.replay");
      rmSync(data, { recursive: true, force: true });
      const out = execFileSync(runner, ["--headless", "--build-index", "3", "--seed", "5", "--data-dir", data, "--autoplay", "--record", file], {
        encoding: "utf8",
        stdio: ["ignore", "pipe", "pipe"],
      });
      const report = JSON.parse(out.split("\n").find((l) => l.startsWith('{"report"'))).report;
      const verdict = await query({ verifyReplay: readFileSync(file, "utf8") });
      if (!verdict.ok || verdict.score !== report.score || verdict.won !== report.won) {
        Fail("the page played the runner's replay to " + JSON.stringify(verdict) + ", the runner's bot to " + JSON.stringify(report));
      }
    }],
    ["swipe a swap that matches", async () => {
      const swap = MatchingSwap(state.board) ?? Fail("no matching swap on the board");
      const from = (await query({ tile: swap.from })).css;
      const to = (await query({ tile: swap.to })).css;
      state.swipeAt = await page.evaluate(() => performance.now());
      state.paintedBefore = await page.evaluate(() => Module.orbitaPaint.work());
      state.framesBefore = (await query({ frames: true })).frames;
      if (CPU_SLOWDOWN !== 1) await touch.send("Emulation.setCPUThrottlingRate", { rate: CPU_SLOWDOWN });
      // The draw calls of every frame while the pieces fall.
      await page.evaluate(() => {
        window.drawCallsMost = 0;
        const watch = () => {
          window.drawCallsMost = Math.max(window.drawCallsMost, Module.orbitaPaint.drawCalls());
          requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      });
      await swipe(from, to);
      await page.waitForFunction(() => (orbita.query({ dump: "hud" }).hud?.score ?? 0) > 0, null, { timeout: 10000 });
      state.score = (await hud()).score;
      await settled();
      await page.waitForTimeout(800);  // the last pieces glide into place
      state.frames = await query({ frames: true });
      state.paintedAfter = await page.evaluate(() => Module.orbitaPaint.work());
      if (CPU_SLOWDOWN !== 1) await touch.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      state.painter = await page.evaluate(() => Module.orbitaPaint.kind);
      state.drawCallsMost = await page.evaluate(() => window.drawCallsMost);
      if (state.painter !== "webgl2") Fail("the page draws with " + state.painter + ", not WebGL 2");
      await painterLogged("WebGL 2");
      if (state.drawCallsMost > 20) Fail(`a frame of the cascade took ${state.drawCallsMost} draw calls`);
    }],
    ["a still board is not drawn again", async () => {
      // The hint's pulse waits some seconds after the last move; before that nothing moves.
      const before = await query({ frames: true });
      const paintedBefore = await page.evaluate(() => Module.orbitaPaint.work());
      await page.waitForTimeout(2000);
      const after = await query({ frames: true });
      const paintedAfter = await page.evaluate(() => Module.orbitaPaint.work());
      // What the painter did per frame, still against the cascade's: quads and draw calls.
      const perFrame = (a, b, frames) => (b.items - a.items + b.drawCalls - a.drawCalls) / Math.max(1, frames);
      const cascade = perFrame(state.paintedBefore, state.paintedAfter, state.frames.frames - state.framesBefore);
      const still = perFrame(paintedBefore, paintedAfter, after.frames - before.frames);
      state.stillDrawPercent = Math.round((1000 * still) / Math.max(1e-9, cascade)) / 10;
      if (state.stillDrawPercent > 5) Fail(`a still board painted ${state.stillDrawPercent} % of a cascade's work a frame`);
      const frames = after.frames - before.frames;
      const kept = after.kept - before.kept;
      state.stillKept = `${kept}/${frames}`;
      const since = before.times[before.times.length - 1][0];
      state.stillWork = after.times.filter((t) => t[0] > since).map((t) => t[1]);
      if (frames < 10 || kept < frames * 0.9) Fail(`a still board was drawn again: ${kept} of ${frames} frames kept`);
      const shown = await page.evaluate(() => document.getElementById("canvas").toDataURL().length);
      if (shown < 10000) Fail("the kept picture is blank");
    }],
    ["‹ in play asks before leaving", async () => {
      await tap("MapButton");
      await centre("ResumeButton");
      const scene = (await query({ dump: "scene" })).scene?.name;
      if (scene !== "Level 1") Fail(`"‹" left the level for ${scene}`);
      const lives = (await query({ dump: "settings" })).settings?.lm_current_lives?.int;
      if (lives !== 5) Fail(`the lives are ${lives}, not 5`);
      await shot("exit");
      await tap("ResumeButton");
      await page.waitForFunction(() => !orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ExitPanel"), null, { timeout: 10000 });
    }],
    ["back in a level in play asks before leaving", async () => {
      const at = await page.evaluate(() => history.state?.orbita);
      if (!(at >= 1)) Fail(`the page keeps no history entry of its own in the level: at ${at}`);
      const length = await page.evaluate(() => history.length);
      await page.goBack();
      await centre("ResumeButton");
      const scene = (await query({ dump: "scene" })).scene?.name;
      if (scene !== "Level 1") Fail(`back left the level for ${scene}`);
      const lives = (await query({ dump: "settings" })).settings?.lm_current_lives?.int;
      if (lives !== 5) Fail(`the lives are ${lives}, not 5`);
      // The step is put back, so forward has nowhere to go and a second back asks again.
      const now = await page.evaluate(() => history.state?.orbita);
      if (now !== at) Fail(`back left the history at ${now}, not ${at}`);
      if ((await page.evaluate(() => history.length)) !== length) Fail("back changed the history's length");
      await page.goForward();
      if ((await query({ dump: "scene" })).scene?.name !== "Level 1") Fail("forward left the level");
      await tap("ResumeButton");
      await page.waitForFunction(() => !orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ExitPanel"), null, { timeout: 10000 });
    }],
    ["a hidden tab is silent and asks before leaving", async () => {
      // Headless Chromium keeps its tab visible: the test plays the browser's part, with the
      // page's visibility overridden and its visibilitychange sent.
      const sight = (hidden) => page.evaluate((hidden) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      const audio = () => page.evaluate(() => Module.orbitaAudio?.state);
      if ((await audio()) !== "running") Fail(`the audio is ${await audio()} before the tab is hidden`);
      const node = await page.evaluate(() => Module.orbitaAudioNode);
      if (node !== "worklet") Fail(`the sound plays through a ${node}, not an audio worklet`);
      await sight(true);
      await page.waitForFunction(() => Module.orbitaAudio.state === "suspended", null, { timeout: 5000 });
      // Out of sight the game's time stands still, the confirmation's slide with it.
      await page.waitForFunction(() => orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ResumeButton"), null, { timeout: 5000 })
        .catch(() => Fail("no exit confirmation in the hidden level"));
      await sight(false);
      await page.waitForFunction(() => Module.orbitaAudio.state === "running", null, { timeout: 5000 });
      await centre("ResumeButton");
      await shot("hidden");
      await tap("ResumeButton");
      await page.waitForFunction(() => !orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ExitPanel"), null, { timeout: 10000 });
    }],
    ["sideways in play: the level asks before leaving and holds its play", async () => {
      // The rotate screen covers the game as a hidden tab does: play is held behind it.
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForFunction(() => orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ResumeButton"), null, { timeout: 5000 })
        .catch(() => Fail("no exit confirmation in the level held sideways"));
      await page.setViewportSize(PHONE.viewport);
      await centre("ResumeButton");
      const held = await query({ dump: "settings" });
      if (held.settings?.lm_current_lives?.int !== 5) Fail("turning the phone cost a life");
      await tap("ResumeButton");
      await page.waitForFunction(() => !orbita.query({ dump: "objects" }).objects.some((o) => o.name === "ExitPanel"), null, { timeout: 10000 });
    }],
    ["an empty booster's + sells its pack in the level", async () => {
      const text = async (name) => (await query({ dump: "text", object: name })).text?.value;
      await tap("BoosterOneShop");
      await centre("BoosterBuyButton");
      await shot("buy");
      await tap("BoosterBuyButton");
      await page.waitForFunction(() => orbita.query({ dump: "text", object: "BoosterOneBuyCount" }).text?.value === "3", null, { timeout: 10000 });
      if ((await text("BoosterBuyCoinText")) !== "25") Fail("the panel does not show the 25 coins left");
      await shot("bought");
      await tap("BoosterBuyClose");
      await page.waitForFunction(() => !orbita.query({ dump: "objects" }).objects.some((o) => o.name === "BoosterBuyPanel"), null, { timeout: 10000 });
      const scene = (await query({ dump: "scene" })).scene?.name;
      if (scene !== "Level 1") Fail(`the purchase left the level for ${scene}`);
      if ((await text("BoosterOneCount")) !== "3") Fail("booster one does not show its 3 uses");
    }],
    ["reload: the progress is kept", async () => {
      const before = await query({ dump: "settings" });
      if (Object.keys(before.settings ?? {}).length === 0) Fail("nothing stored before the reload");
      const sentBefore = server.bytesSent;
      await page.reload();
      state.reloadReadyMs = await ready();
      await page.waitForTimeout(300);
      // The worker's look for a new version comes once the game runs.
      await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.update()));
      state.repeatVisitBytes = server.bytesSent - sentBefore;
      // The clips the synth worker made on the first visit come from the page's storage now.
      const clips = await page.waitForFunction(() => orbita.log.find((l) => /the clips ready in/.test(l)), null, { timeout: 10000 })
        .then((line) => line.jsonValue()).catch(() => Fail("the clips were not ready after the reload"));
      state.clipsKept = clips.match(/(\d+) of them kept/)?.[1];
      if (!(Number(state.clipsKept) > 0)) Fail("no clip kept from the first visit: " + clips);
      const after = await query({ dump: "settings" });
      if (JSON.stringify(after) !== JSON.stringify(before)) {
        Fail("the store changed over the reload:\n" + JSON.stringify(before) + "\n" + JSON.stringify(after));
      }
    }],
    ["?canvas=2d draws with Canvas 2D, as a browser without WebGL 2 would", async () => {
      await page.goto(url + "&canvas=2d");
      await ready();
      await page.waitForTimeout(300);
      const kind = await page.evaluate(() => Module.orbitaPaint.kind);
      if (kind !== "canvas2d") Fail("?canvas=2d draws with " + kind);
      await painterLogged("Canvas 2D");
      const shown = await page.evaluate(() => document.getElementById("canvas").toDataURL().length);
      if (shown < 10000) Fail("the Canvas 2D picture is blank");
    }],
    ["the life actions show with ?dev=1 only", async () => {
      for (const dev of [false, true]) {
        if (dev) {
          await page.goto(url + "&dev=1");
          await ready();
        }
        await toLifeGift();
        const { object } = await query({ dump: "object", object: "RefillOneButton" });
        if (object?.active !== dev) Fail(`RefillOneButton ${object?.active ? "shows" : "is hidden"} ${dev ? "with" : "without"} ?dev=1`);
      }
    }],
    ["offline: a reload opens the game and reaches the map", async () => {
      await context.setOffline(true);
      try {
        await page.reload();
        await ready();
        await tap("PlayButton");
        await page.waitForFunction(() => orbita.query({ dump: "scene" }).scene?.name === "World1", null, { timeout: 10000 });
      } finally {
        await context.setOffline(false);
      }
    }],
    ["the menu's services: Logros opens its screen, the privacy link a new tab", async () => {
      await tap("MenuButton");
      await page.waitForFunction(() => orbita.query({ dump: "scene" }).scene?.name === "Main", null, { timeout: 10000 });
      await tap("AchievementsButton");
      await centre("AchievementsScreenWindow");
      await shot("services-achievements");
      await tap("CloseButton");
      // The policy's own site stays out of the test: any outside address answers here.
      await context.route((url) => url.origin !== new URL(page.url()).origin, (route) => route.fulfill({ body: "policy" }));
      const opened = context.waitForEvent("page", { timeout: 10000 });
      await tap("PrivacyButton");
      const tab = await opened;
      await tab.waitForLoadState();
      const address = tab.url();
      const fromGame = await tab.evaluate(() => window.opener);
      await tab.close();
      if (!/^https?:\/\//.test(address) || address.startsWith(new URL(page.url()).origin)) Fail("the privacy link opened " + address);
      if (fromGame !== null) Fail("the policy's tab can reach the game's page");
    }],
    ["the gift's reminder: asked for after the collection, shown through the worker when due", async () => {
      const counted = () => page.evaluate(() => ({ asks: Number(sessionStorage.getItem("test-asks") ?? 0),
                                                   shown: Number(sessionStorage.getItem("test-shown") ?? 0) }));
      const kept = async () => JSON.parse((await query({ dump: "settings" })).settings?.notifications_pending?.string ?? "[]");
      const reminders = () => page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.getNotifications())
        .then((list) => list.map((n) => n.title + " " + n.body)));
      if ((await counted()).asks !== 0) Fail("the page asked for the notifications' permission before a gift");
      await context.grantPermissions(["notifications"], { origin: new URL(url).origin });
      // The page's clock, to be moved on past the gift's 30 minutes; it runs as the real one meanwhile.
      await page.clock.install();
      await page.reload();
      await ready();
      if ((await counted()).asks !== 0) Fail("the page asked for the notifications' permission at load");
      await toLifeGift();
      await tap("CollectButton");
      await page.waitForFunction(() => Number(sessionStorage.getItem("test-asks")) === 1, null, { timeout: 10000 });
      const waiting = await kept();
      const due = Date.now() / 1000 + 1800;
      if (waiting.length !== 1 || Math.abs(waiting[0].due - due) > 60) Fail("the reminder is not kept for 30 minutes on: " + JSON.stringify(waiting));
      if ((await counted()).shown !== 0 || (await reminders()).length) Fail("the reminder showed before it was due");
      await centre("PrizeDoneButton");
      await tap("PrizeDoneButton");
      await page.clock.fastForward("31:00");
      await page.waitForFunction(() => Number(sessionStorage.getItem("test-shown")) === 1, null, { timeout: 10000 });
      const shown = await reminders();
      if (shown.length !== 1 || shown[0] !== "¡Regalo sorpresa! ¡El astronauta tiene un regalo para ti!") Fail("shown: " + JSON.stringify(shown));
      if ((await kept()).length) Fail("a shown reminder is still kept");
      await shot("gift-reminder-shown");
      // The next start has nothing left to show.
      await page.reload();
      await ready();
      await page.waitForTimeout(500);
      if ((await counted()).shown !== 1) Fail("the reminder showed twice");
    }],
    ["a reminder due while the page was closed shows at the next start, once", async () => {
      const shown = () => page.evaluate(() => Number(sessionStorage.getItem("test-shown")));
      await toLifeGift();
      await collectLifeGiftAgain();
      await page.waitForFunction(() => orbita.query({ dump: "settings" }).settings?.notifications_pending, null, { timeout: 10000 });
      const before = await shown();
      const closedAt = await page.evaluate(() => Date.now());
      await page.goto("about:blank");
      // The page stays closed past the reminder's moment; its timers went with it.
      await page.clock.setSystemTime(closedAt + 31 * 60 * 1000);
      await page.goto(url + "&dev=1");
      await ready();
      await page.waitForFunction((n) => Number(sessionStorage.getItem("test-shown")) === n + 1, before, { timeout: 10000 });
      if ((await query({ dump: "settings" })).settings?.notifications_pending) Fail("a reminder shown at the start is still kept");
      await page.reload();
      await ready();
      await page.waitForTimeout(500);
      if ((await shown()) !== before + 1) Fail("the missed reminder showed again at the start after");
    }],
    ["a refused permission: nothing shows, one line says so, the game plays on", async () => {
      const shown = () => page.evaluate(() => Number(sessionStorage.getItem("test-shown")));
      const before = await shown();
      await context.clearPermissions();
      await page.evaluate(() => navigator.permissions.query({ name: "notifications" }).then((p) => p.state))
        .then((state) => state === "granted" && Fail("the permission is still granted"));
      await toLifeGift();
      await collectLifeGiftAgain();
      const line = "Notifications: the browser's permission is refused";
      await page.waitForFunction((l) => orbita.log.some((t) => t.includes(l)), line, { timeout: 10000 });
      await page.clock.fastForward("31:00");
      await tap("PrizeDoneButton");
      await page.waitForTimeout(500);
      const lines = await page.evaluate((l) => orbita.log.filter((t) => t.includes(l)).length, line);
      if (lines !== 1) Fail(`${lines} lines say the permission is refused`);
      if ((await shown()) !== before) Fail("a reminder showed without the permission");
      const scene = (await query({ dump: "scene" })).scene?.name;
      if (scene !== "LifeGift") Fail("the game left the gift screen for " + scene);
    }],
    ["turn the phone sideways: it asks to be turned back, the game whole behind", async () => {
      await page.setViewportSize({ width: 844, height: 390 });
      await page.waitForTimeout(300);
      const turn = await page.evaluate(() => {
        const e = document.getElementById("turn");
        return e && getComputedStyle(e).display !== "none" ? e.textContent : null;
      });
      if (turn !== "Gira el teléfono") Fail("no rotate screen sideways: " + turn);
      const [x0, y0] = (await query({ point: [0, 0] })).css;
      const [x1, y1] = (await query({ point: [540, 960] })).css;
      const near = (a, b) => Math.abs(a - b) < 0.5;
      if (!near(y0, 0) || !near(y1, 390) || !near(x1 - x0, (390 * 540) / 960) || !near(x0 + x1, 844)) {
        Fail(`the logical screen is not letterboxed in the middle: ${[x0, y0, x1, y1]}`);
      }
      // A screen edge inside a canvas pixel lets what lies under the map's header show through.
      if (!Number.isInteger(x0 * PHONE.deviceScaleFactor)) Fail(`the screen starts inside a pixel: ${x0}`);
    }],
    ["turn it upright again: the game comes back", async () => {
      await page.setViewportSize(PHONE.viewport);
      await page.waitForTimeout(300);
      const hidden = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display === "none");
      if (!hidden) Fail("the rotate screen stays upright");
      const b = await bars(PHONE.viewport);
      if (Math.max(b.left, b.top, b.right, b.bottom) > 2) Fail(`the logical screen does not fill the view upright: ${JSON.stringify(b)}`);
    }],
    ["every screen fills each phone, its buttons in the safe area and a finger's size, its texts in their boxes", async () => {
      state.fills = {};
      // As a player opens it: the developer's tools stay off the screens and their pictures.
      await page.goto(url);
      await ready();
      for (const view of VIEWPORTS) {
        await page.setViewportSize({ width: view.width, height: view.height });
        await touch.send("Emulation.setSafeAreaInsetsOverride", { insets: view.insets ?? {} });
        await page.waitForTimeout(300);
        for (const [name, scene, button] of SCREENS) {
          await query({ load: scene });
          await page.waitForTimeout(1500);
          if (button) {
            await tap(button);
            await page.waitForTimeout(1500);
          }
          const b = await bars(view);
          const at = `${name} at ${view.width} × ${view.height}`;
          const most = view.sideBars ? Math.max(b.top, b.bottom) : Math.max(b.left, b.top, b.right, b.bottom);
          if (most > 2) Fail(`${at}: bars ${JSON.stringify(b)}`);
          if (view.sideBars && Math.abs(b.left - b.right) > 1) Fail(`${at}: the screen is off centre ${JSON.stringify(b)}`);
          const notch = ((view.insets?.top ?? 0) * 540) / view.width;
          if (Math.abs(b.screen.safeTop - notch) > 0.01) Fail(`${at}: the notch reads as ${b.screen.safeTop}, not ${notch}`);
          const found = faults((await query({ dump: "objects" })).objects, b.screen, b.cssPerLogical);
          if (found.length) Fail(`${at}: ${found.join("; ")}`);
          state.fills[`${view.width}x${view.height}${view.insets ? "-notch" : ""}`] = { height: Math.round(b.screen.height * 10) / 10, safeTop: Math.round(b.screen.safeTop * 10) / 10,
                                                                                 safeBottom: Math.round(b.screen.safeBottom * 10) / 10, sideBar: Math.round(b.left * 10) / 10 };
          if (view.width === PHONE.viewport.width && view.height === PHONE.viewport.height) {
            const suffix = view.insets ? "-notch" : "";
            mkdirSync(screenShots, { recursive: true });
            await page.screenshot({ path: join(screenShots, `phone-${name}${suffix}.png`) });
          }
        }
      }
      // Each level left in play cost its life; the steps after play on full lives.
      await page.evaluate(() => localStorage.setItem("orbita:lm_current_lives", "i:5"));
    }],
    ["a play of level 1 in the page plays back the same in the runner", async () => {
      await page.setViewportSize(PHONE.viewport);
      await page.reload();
      await ready();
      await page.waitForTimeout(300);
      await tap("PlayButton");
      await page.waitForFunction(() => orbita.query({ dump: "scene" }).scene?.name === "World1", null, { timeout: 10000 });
      await tap("Open1");
      await page.waitForFunction(() => orbita.query({ dump: "hud" }).hud?.scene === "Level 1", null, { timeout: 10000 });
      await page.waitForTimeout(1200);
      await tap("MessageButton");
      // Swaps that match until the level's end window keeps the play.
      const ended = async () => !(await query({ keptReplay: "Level 1" })).error;
      for (let n = 0; n < 40 && !(await ended()); ++n) {
        const swap = MatchingSwap(await settled()) ?? Fail("no matching swap on the board");
        await swipe((await query({ tile: swap.from })).css, (await query({ tile: swap.to })).css);
        await page.waitForTimeout(300);
        await settled();
        await page.waitForTimeout(600);
      }
      await page.waitForFunction(() => !orbita.query({ keptReplay: "Level 1" }).error, null, { timeout: 10000 });
      const kept = await query({ keptReplay: "Level 1" });
      const pageFile = join(shots, "level1-page.replay");
      writeFileSync(pageFile, kept.replay ?? Fail("the page kept no replay of its win: " + JSON.stringify(kept)));
      let out = "";
      try {
        out = execFileSync(runner, ["--headless", "--replay", pageFile], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
      } catch (e) {
        Fail("the runner refused the page's replay: " + e.stderr);
      }
      const line = out.split("\n").find((l) => l.startsWith('{"report"')) ?? Fail("the runner printed no report: " + out);
      const report = JSON.parse(line).report;
      if (!report.matches || report.score !== (await hud()).score) Fail("the runner played the page's play to " + line);
      state.pagePlay = `${report.won ? "won" : "lost"} ${report.score}`;
    }],
    ["Repetición plays the win in the page; the level's ‹ and the way back return to the win window", async () => {
      const at = await page.evaluate(() => history.state?.orbita);
      const watching = () => query({ watching: true });
      for (const leave of ["‹", "back"]) {
        await tap("ReplayWatchButton");
        await page.waitForFunction(() => orbita.query({ watching: true }).watching, null, { timeout: 5000 });
        await page.waitForTimeout(1500);
        const { frame } = await watching();
        if (!(frame >= 30)) Fail(`the replay stands at frame ${frame} after 1.5 s`);
        await shot("watching-" + (leave === "‹" ? "exit" : "back"));
        if (leave === "‹") {
          const { exit } = await watching();
          if (!exit) Fail("the replay shows no ‹");
          await page.touchscreen.tap(exit[0], exit[1]);
        } else {
          await page.goBack();
        }
        await page.waitForFunction(() => !orbita.query({ watching: true }).watching, null, { timeout: 5000 });
        const scene = (await query({ dump: "scene" })).scene?.name;
        if (scene !== "Level 1" || !(await query({ dump: "object", object: "ReplayWatchButton" })).object?.active) {
          Fail(`leaving the replay by ${leave} came back to ${scene}, not the win window`);
        }
        await page.waitForTimeout(300);
        const now = await page.evaluate(() => history.state?.orbita);
        if (now !== at) Fail(`the page's history moved from ${at} to ${now} watching a replay`);
      }
    }],
    ["every screen change at a CPU slowed 4×: the longest gap between frames around it", async () => {
      // A player on a slow phone walks the route once the start screen has shown for 3 s (the
      // page readies the screens ahead meanwhile): the longest gap between the page's frames
      // from each tap until the next screen has shown for a second.
      await page.goto(url);
      await ready();
      await touch.send("Emulation.setCPUThrottlingRate", { rate: HITCH_SLOWDOWN });
      await page.waitForTimeout(3000);
      // Asked every 100 ms with the cheapest queries: a dump asked each frame would be timed too.
      const shown = (scene) => scene.startsWith("#")
        ? page.waitForFunction((o) => orbita.query({ dump: "object", object: o }).object?.active, scene.slice(1), { timeout: 20000, polling: 100 })
        : page.waitForFunction((s) => orbita.query({ dump: "scene" }).scene?.name === s, scene, { timeout: 20000, polling: 100 });
      state.screenChangeGapsMs = {};
      try {
        for (const [button, scene] of SCREEN_CHANGES) {
          const at = await centre(button);
          await page.evaluate(() => {
            window.hitchGaps = [];
            let last = performance.now();
            const frame = (t) => {
              window.hitchGaps.push(t - last);
              last = t;
              if (!window.hitchStop) requestAnimationFrame(frame);
            };
            window.hitchStop = false;
            requestAnimationFrame(frame);
          });
          await page.touchscreen.tap(at[0], at[1]);
          await shown(scene);
          await page.waitForTimeout(1000);
          const gap = await page.evaluate(() => ((window.hitchStop = true), Math.max(...window.hitchGaps)));
          state.screenChangeGapsMs[`${button}>${scene.replace("#", "")}`] = Math.round(gap);
        }
      } finally {
        await touch.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      }
      console.log(JSON.stringify({ cpuSlowdown: HITCH_SLOWDOWN, screenChangeGapsMs: state.screenChangeGapsMs }));
      // A speed goal, checked only when asked (ORBITA_SCREEN_CHANGE_GOAL_MS=100, as scripts/bench
      // does): a test run on a small, busy machine measures the machine as much as the page.
      const goal = Number(process.env.ORBITA_SCREEN_CHANGE_GOAL_MS ?? 0);
      if (goal > 0) {
        console.log("Goals:");
        for (const [change, ms] of Object.entries(state.screenChangeGapsMs)) {
          console.log(`  ${ms < goal ? "ok  " : "MISS"} the longest gap between frames at ${change}, CPU slowed 4x, below ${goal} ms (${ms})`);
        }
      }
      const slow = Object.entries(state.screenChangeGapsMs).filter(([, ms]) => goal > 0 && ms >= goal);
      if (slow.length) Fail(`frames held ${goal} ms or more at a screen change: ` + JSON.stringify(Object.fromEntries(slow)));
    }],
    ["back from the map walks to the start screen and then leaves, the history never growing", async () => {
      // A page of its own before the game, so that leaving shows.
      await page.goto("about:blank");
      await page.goto(url);
      await ready();
      await page.waitForTimeout(300);
      const screen = (name) => page.waitForFunction((s) => orbita.query({ dump: "scene" }).scene?.name === s, name, { timeout: 10000 });
      const length = () => page.evaluate(() => history.length);
      const opened = await length();
      // The map, the menu and the map again, by taps: one entry of the page's own in all.
      for (const [button, scene] of [["PlayButton", "World1"], ["MenuButton", "Main"], ["PlayButton", "World1"]]) {
        await tap(button);
        await screen(scene);
      }
      const walked = await length();
      if (walked !== opened + 1) Fail(`three screens took ${walked - opened} history entries`);
      for (const scene of ["Main", "Start"]) {
        await page.goBack();
        await screen(scene);
        await page.waitForTimeout(300);
        const now = await length();
        if (now !== walked) Fail(`back to ${scene} made the history ${now} entries long, not ${walked}`);
      }
      await page.goBack();
      await page.waitForURL("about:blank", { timeout: 10000 }).catch(() => Fail(`back on the start screen stayed on ${page.url()}`));
      if ((await length()) !== walked) Fail("leaving changed the history's length");
    }],
  ];

  let n = 0;
  try {
    for (const [name, run] of STEPS) {
      ++n;
      await run();
      await shot(String(n).padStart(2, "0") + "-" + name.split(/[ :]+/).slice(0, 4).join("-"));
      if (problems.length) Fail("the page threw: " + problems.join("; "));
      console.log(`ok ${n} ${name}`);
    }
    // Frame pacing while the swap's pieces fell: the page's own frame starts.
    const times = state.frames.times.filter((t) => t[0] >= state.swipeAt);
    const gaps = times.slice(1).map((t, i) => t[0] - times[i][0]);
    const fps = gaps.length ? 1000 / (gaps.reduce((a, b) => a + b, 0) / gaps.length) : 0;
    const work = Math.max(...times.map((t) => t[1]));
    const sorted = times.map((t) => t[1]).sort((a, b) => a - b);
    const mean = (list) => (list.length ? list.reduce((a, b) => a + b, 0) / list.length : 0);
    // A still frame's own work against a cascade frame's (both at the CPU's own speed only when
    // ORBITA_CPU_SLOWDOWN is 1).
    const stillShare = Math.round((100 * mean(state.stillWork)) / Math.max(1e-9, mean(sorted)));
    const at = (q) => Math.round((sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))] ?? 0) * 10) / 10;
    console.log(JSON.stringify({ cpuSlowdown: CPU_SLOWDOWN, readyMs: Math.round(state.readyMs), reloadReadyMs: Math.round(state.reloadReadyMs),
                                 firstVisitKB: Math.round(state.firstVisitBytes / 1000), repeatVisitKB: Math.round(state.repeatVisitBytes / 1000), stillKept: state.stillKept, stillDrawPercent: state.stillDrawPercent, clipsKept: state.clipsKept, stillWorkPercent: stillShare,
                                 painter: state.painter, fills: state.fills, drawCallsMost: state.drawCallsMost, score: state.score, cascadeFrames: times.length, fps: Math.round(fps * 10) / 10, medianFrameWorkMs: at(0.5), p95FrameWorkMs: at(0.95),
                                 longestFrameWorkMs: Math.round(work * 10) / 10 }));
  } catch (e) {
    await shot(String(n).padStart(2, "0") + "-failed").catch(() => {});
    console.error(`not ok ${n} ${STEPS[n - 1]?.[0]}: ${e.message}`);
    console.error((await page.evaluate(() => orbita.log.slice(-20).join("\n")).catch(() => "")) || "");
    process.exitCode = 1;
  } finally {
    await context.close();
    server.close();
  }
}

await Main();
