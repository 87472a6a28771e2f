// The page with a services server: ?services= names a stand-in on another port, which allows
// only the page's origin. Its first ranking answer is a broken refusal, whose "error" is an
// object: the page goes on with "Sin conexión". Then "Clasificación" shows the stand-in's
// ranking, read through the browser's fetch; with the stand-in gone it shows the same ranking
// with "Sin conexión". As the desktop does, the page registers and is dealt the board of the
// player's next level through fetch, and holds it. Without ?services= the page asks nothing of
// anyone (the phone test covers the rest of today's page).
//
//   node tests/web/services.test.mjs [PAGE_DIR]     (scripts/test runs it after the phone test)
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { Serve } from "../../scripts/web-server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = resolve(process.argv[2] ?? join(root, "build/web"));
const shots = join(root, "build/web-services-test");
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const RANKING = {
  entries: [{ rank: 1, name: "Lucía", score: 9000 }, { rank: 2, name: "Iñaki", score: 4200 }],
  me: null,
  around: [],
};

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

// Answers as the server does, to the one origin it allows: a registration, a deal, and the
// ranking after one broken refusal.
function StandIn(origin, asked, deals) {
  let broken = true;
  return createServer(async (req, res) => {
    asked.push(`${req.method} ${req.url} ${req.headers.origin ?? ""}`);
    const cors = req.headers.origin === origin ? { "Access-Control-Allow-Origin": origin } : {};
    let body = "";
    for await (const chunk of req) body += chunk;
    const json = (status, value) => {
      res.writeHead(status, { "Content-Type": "application/json", ...cors });
      res.end(JSON.stringify(value));
    };
    if (req.method === "OPTIONS") {
      res.writeHead(204, { ...cors, "Access-Control-Allow-Methods": "GET, POST",
                           "Access-Control-Allow-Headers": "Authorization, Content-Type" });
      res.end();
      return;
    }
    if (req.url === "/v1/players" && req.method === "POST") return json(201, { token: "page-token", name: "Piloto 1" });
    if (req.url === "/v1/deals" && req.method === "POST") {
      deals.push({ body, authorization: req.headers.authorization });
      const { level, after } = JSON.parse(body);
      // A seed past 2^53, which the page never reads as a number.
      return json(200, { level, deal: after + 1, seed: "18446744073709551557", attempts: 0 });
    }
    if (req.url === "/v1/leaderboard/total" && req.method === "GET" && broken) {
      broken = false;
      res.writeHead(502, { "Content-Type": "application/json", ...cors });
      res.end('{"error":{"code":502}}');
      return;
    }
    if (req.url === "/v1/leaderboard/total" && req.method === "GET") {
      res.writeHead(200, { "Content-Type": "application/json", ...cors });
      res.end(JSON.stringify(RANKING));
      return;
    }
    res.writeHead(404, { "Content-Type": "application/json", ...cors });
    res.end('{"error":"no such path"}');
  });
}

async function Main() {
  rmSync(shots, { recursive: true, force: true });
  mkdirSync(shots, { recursive: true });
  const pages = await Serve(pageDir);
  const origin = `http://127.0.0.1:${pages.address().port}`;
  const asked = [];
  const deals = [];
  const standIn = StandIn(origin, asked, deals);
  await new Promise((r) => standIn.listen(0, "127.0.0.1", r));
  const services = `http://127.0.0.1:${standIn.address().port}`;

  const browser = await chromium.launch({
    executablePath: FindChromium(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking"],
  });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  const query = (q) => page.evaluate((q) => orbita.query(q), q);
  const text = async (object) => (await query({ dump: "text", object })).text ?? {};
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
  const until = async (what, check) => {
    for (let i = 0; i < 100; ++i) {
      if (await check()) return;
      await page.waitForTimeout(100);
    }
    Fail(what);
  };
  const openRanking = async () => {
    await tap("LeaderboardButton");
    await until("no ranking on screen", async () => (await text("Row0")).value === "1. Lucía · 9.000");
  };

  try {
    await page.goto(`${origin}/?seed=7&services=${encodeURIComponent(services)}`);
    await page.waitForFunction(() => window.orbita && window.orbita.ready, null, { timeout: 15000 });
    for (const [button, scene] of [["PlayButton", "World1"], ["MenuButton", "Main"]]) {
      await tap(button);
      await page.waitForFunction((s) => orbita.query({ dump: "scene" }).scene?.name === s, scene, { timeout: 10000 });
    }
    // Registered and dealt the player's next level, through fetch, never shown in a log line.
    await until("no board dealt", async () =>
      page.evaluate(() => orbita.log.some((l) => l.includes("level 1 was dealt a board (deal 1"))));
    if (deals.length !== 1 || deals[0].body !== '{"after":0,"level":1}' || deals[0].authorization !== "Bearer page-token")
      Fail("the deals asked: " + JSON.stringify(deals));
    if (await page.evaluate(() => orbita.log.some((l) => l.includes("page-token")))) Fail("the token is in the log");
    const held = (await query({ dump: "settings" })).settings["Services.Deal.1"]?.string;
    if (held !== '{"deal":1,"seed":"18446744073709551557"}') Fail("the board held reads " + held);
    // The broken refusal: a logged refusal of that answer, and the page's frames go on.
    await tap("LeaderboardButton");
    await until('no "Sin conexión" after a broken refusal', async () => (await text("StatusNote")).active === true);
    const framesThen = (await query({ frames: true })).frames;
    await until("the page's frames stopped", async () => (await query({ frames: true })).frames > framesThen + 10);
    if ((await text("Row0")).active) Fail("a line shown from a broken refusal");
    if (!(await page.evaluate(() => orbita.log.some((l) => l.includes("the ranking total could not be read (HTTP 502")))))
      Fail("the broken refusal is not in the log");
    await tap("CloseButton");

    await openRanking();
    if ((await text("Row1")).value !== "2. Iñaki · 4.200") Fail("the second line reads " + (await text("Row1")).value);
    if ((await text("StatusNote")).active) Fail('"Sin conexión" over a fresh ranking');
    if (!asked.some((a) => a === `GET /v1/leaderboard/total ${origin}`)) Fail("the stand-in was asked " + asked.join(", "));
    await page.screenshot({ path: join(shots, "ranking.png") });

    await tap("CloseButton");
    await new Promise((r) => standIn.close(r));
    standIn.closeAllConnections?.();
    await openRanking();
    await until('no "Sin conexión"', async () => (await text("StatusNote")).active === true);
    if ((await text("StatusNote")).value !== "Sin conexión") Fail("the status reads " + (await text("StatusNote")).value);
    await page.screenshot({ path: join(shots, "offline.png") });
    if (problems.length) Fail("page errors: " + problems.join("; "));
    console.log("services page test: passed (" + asked.length + " requests to the stand-in)");
  } finally {
    await browser.close();
    pages.close();
  }
}

Main().catch((e) => {
  console.error("services page test: FAILED: " + e.message);
  process.exit(1);
});
