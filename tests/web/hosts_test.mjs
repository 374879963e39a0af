// The page where players meet it beyond a fresh tab on a local server: a site updated while
// tabs of it are open, a plain-http host of another name (no Web Locks, no service worker), a
// strict Content-Security-Policy, a first visit counted request by request, the phone's name
// input and the gaps between its keys, and a speaker left silent.
//
// node --test hosts_test.mjs  with BLOXEN_SITE (the built site/) and BLOXEN_EXPECTED
// (tests/expected) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import {
  complaints, enterName, env, expectScreen, kLandscape, kLowTable, kSite, launch, loadTable, newContext,
  open, phoneContext, pickFile, playToNameEntry, press, savedTable,
} from "./helpers.mjs";
import { serve } from "./serve.mjs";

let scratch;
before(async () => {
  assert.ok(kSite && process.env.BLOXEN_EXPECTED, "BLOXEN_SITE and BLOXEN_EXPECTED must be set");
  scratch = mkdtempSync(join(tmpdir(), "bloxen-hosts-"));
  await launch(scratch);
});

after(async () => {
  await env.browser?.close();
  await env.site?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const sha = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

// A copy of the built site, served on a port of its own, into which later builds are published.
async function siteCopy(name, options) {
  const root = join(scratch, name);
  cpSync(kSite, root, { recursive: true });
  return { root, server: await serve(root, options) };
}

// A second build of the site: another page title, and a program whose wasm carries a custom
// section "bloxen-build" (the build mark the pages record); its worker names the new digests
// and a new version, as the build's stamp writes them.
function publishSecondBuild(root) {
  const read = (file) => readFileSync(join(root, file));
  const oldHtml = read("index.html");
  const oldWasm = read("bloxen.wasm");
  const html = Buffer.from(oldHtml.toString("latin1").replace("<title>BLOXEN X</title>", "<title>BLOXEN X 2</title>"), "latin1");
  const section = Buffer.concat([Buffer.from("bloxen-build"), Buffer.from("2")]);
  const wasm = Buffer.concat([oldWasm, Buffer.from([0, section.length + 1, "bloxen-build".length]), section]);
  const oldWorker = read("sw.js").toString("latin1");
  const version = oldWorker.match(/"bloxen-([0-9a-f]{16})"/)[1];
  const worker = oldWorker.replace(sha(oldHtml), sha(html)).replace(sha(oldWasm), sha(wasm))
    .replaceAll(version, "0123456789abcdef");
  writeFileSync(join(root, "index.html"), html);
  writeFileSync(join(root, "bloxen.wasm"), wasm);
  writeFileSync(join(root, "sw.js"), worker);
}

// Records the build of every program a page starts: "1" for the first build, "2" for the
// second, however the page instantiates it.
function recordBuilds() {
  window.builds = [];
  const mark = (module) => (WebAssembly.Module.customSections(module, "bloxen-build").length ? "2" : "1");
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function (what, imports) {
    return instantiate.call(this, what, imports).then((result) => {
      window.builds.push(mark(result.module || what));
      return result;
    });
  };
  const streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (...args) {
    return streaming.apply(this, args).then((result) => {
      window.builds.push(mark(result.module));
      return result;
    });
  };
}

const builds = (page) => page.evaluate(() => window.builds);
const shown = (page, selector) => page.isVisible(selector);

test("a tab keeps the build it started with when another takes a new one, and offers it between games", async () => {
  const { root, server } = await siteCopy("update");
  const context = await newContext();
  const a = (await open({ context, url: server.url, init: recordBuilds })).page;
  await expectScreen(a, "menu_start.png");
  await a.waitForFunction(() => navigator.serviceWorker.controller !== null);
  publishSecondBuild(root);
  // A second tab finds the new build; it waits, and both tabs offer it at the menu.
  const b = (await open({ context, url: server.url, init: recordBuilds })).page;
  await expectScreen(b, "menu_start.png");
  assert.equal(await b.title(), "BLOXEN X");
  await b.waitForSelector("#update:not([hidden])");
  await a.bringToFront();
  await a.waitForSelector("#update:not([hidden])");
  // Never during a game.
  await a.keyboard.press("Space");
  await a.waitForSelector("#update", { state: "hidden" });
  // B takes the new build at its button; A's game goes on and the line stays away.
  await b.bringToFront();
  await Promise.all([b.waitForEvent("load"), b.click("#reload")]);
  assert.equal(await b.title(), "BLOXEN X 2");
  await expectScreen(b, "menu_start.png");
  assert.deepEqual(await builds(b), ["2"]);
  await a.bringToFront();
  await a.waitForTimeout(300);
  assert.ok(!(await shown(a, "#update")), "the new build offered during a game");
  // A's next program start runs the build A came with, and the line comes back with the end.
  await a.keyboard.press("Escape");
  await a.waitForSelector("#ended.shown");
  assert.ok(await shown(a, "#update"));
  await a.click("#again");
  await expectScreen(a, "menu_start.png");
  assert.equal(await a.textContent("#status"), "");
  assert.deepEqual(await builds(a), ["1", "1"]);
  await Promise.all([a.waitForEvent("load"), a.click("#reload")]);
  assert.equal(await a.title(), "BLOXEN X 2");
  await expectScreen(a, "menu_start.png");
  assert.deepEqual(await a.evaluate(() => caches.keys()), ["bloxen-0123456789abcdef"]);
  await context.close();
  await server.close();
});

// Waits until the server has been asked n HEADs of the page's address, and no others.
async function heard(server, n) {
  for (let waited = 0; (server.heads["/"] || 0) < n && waited < 5000; waited += 50) {
    await new Promise((done) => setTimeout(done, 50));
  }
  assert.deepEqual(server.heads, { "/": n });
}

test("the first visit fetches every file once: the worker keeps what the page fetched; a static host sees no failed request", async () => {
  const { server } = await siteCopy("first");
  const context = await newContext();
  const { page } = await open({ context, url: server.url, quiet: true });
  const logged = [];
  page.on("console", (m) => logged.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => logged.push(`page error: ${e.message}`));
  // What the browser's own network view would show as failed or cancelled.
  page.on("requestfailed", (r) => logged.push(`request failed: ${r.method()} ${r.url()} ${r.failure()?.errorText}`));
  await expectScreen(page, "menu_start.png");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  // The page asked the host once whether a hall serves it, by the headers of its own address.
  await heard(server, 1);
  const kept = JSON.parse("{" + readFileSync(join(kSite, "sw.js"), "latin1").match(/\{("[^{}]*)\}/)[1] + "}");
  const requests = { ...server.requests };
  const twice = Object.entries(requests).filter(([, n]) => n > 1);
  assert.deepEqual(twice, [], "fetched more than once");
  for (const file of Object.keys(kept)) assert.equal(requests["/" + file], 1, `${file} not fetched`);
  // The bytes of a first visit: every file the server sent, gzipped as a server would.
  const gz = (path) => gzipSync(readFileSync(join(kSite, path === "/" ? "index.html" : path.slice(1))), { level: 9 }).length;
  const bytes = Object.keys(requests).reduce((n, path) => n + gz(path), 0);
  console.log(`First visit: ${Object.keys(requests).length} requests, ${(bytes / 1024).toFixed(1)} KB gzipped (${Object.keys(requests).join(" ")})`);
  // A second visit, the worker's: the same question, and still nothing failed or logged.
  await page.reload();
  await expectScreen(page, "menu_start.png");
  await heard(server, 2);
  await page.waitForTimeout(200);
  assert.ok(!(await page.$('script[src="hall.js"]')), "a static host's page loaded hall.js");
  assert.deepEqual(server.failed, []);
  assert.deepEqual(logged, []);
  await context.close();
  await server.close();
});

test("two tabs on a plain-http host without Web Locks save at once and keep both names", async () => {
  // bloxen.test is 127.0.0.1 to this browser: a host of another name over http, which gets no
  // secure origin, so neither navigator.locks nor a service worker.
  const url = env.site.url.replace("127.0.0.1", "bloxen.test");
  const context = await newContext();
  const a = (await open({ context, url })).page;
  await expectScreen(a, "menu_start.png");
  assert.deepEqual(await a.evaluate(() => [isSecureContext, "locks" in navigator, "serviceWorker" in navigator]),
                   [false, false, false]);
  assert.match(await a.textContent("#status"), /not served over https: the game plays, but not without the network/);
  await loadTable(a, kLowTable);
  const b = (await open({ context, url })).page;
  await expectScreen(b, "menu_start.png");
  for (const [page, name] of [[a, "Race A"], [b, "Race B"]]) {
    await page.bringToFront();
    await playToNameEntry(page);
    await page.keyboard.type(name);
  }
  // Enter in both within a millisecond or two.
  const saves = (page) => page.evaluate(() => window.bloxenStore.saves);
  const [savesA, savesB] = [await saves(a), await saves(b)];
  const enter = (page) => page.evaluate(() => window.bloxenKey(true, "Enter"));
  await Promise.all([enter(a), enter(b)]);
  await a.waitForFunction((n) => window.bloxenStore.saves > n, savesA);
  await b.waitForFunction((n) => window.bloxenStore.saves > n, savesB);
  await a.reload();
  await expectScreen(a, "menu_start.png");
  const names = (await savedTable(a)).toString("latin1").match(/Race [AB]/g);
  assert.deepEqual(names?.sort(), ["Race A", "Race B"]);
  await context.close();
});

const kStrict = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'";

// Every refusal of the page's Content-Security-Policy, as the page saw it.
function recordRefusals() {
  window.refused = [];
  document.addEventListener("securitypolicyviolation", (e) => window.refused.push(`${e.violatedDirective} ${e.blockedURI}`));
}

test("under a strict Content-Security-Policy the page runs whole; one that refuses the wasm says so", async () => {
  const { server } = await siteCopy("csp", { headers: { "content-security-policy": kStrict } });
  // A desktop: the overlays stay hidden, the picture crisp; a game starts and the table saves.
  const context = await newContext();
  const { page } = await open({ context, url: server.url, init: recordRefusals });
  await expectScreen(page, "menu_start.png");
  assert.ok(!(await shown(page, "#paused")) && !(await shown(page, "#ended")), "an overlay shows");
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("screen")).imageRendering), "pixelated");
  await page.keyboard.press("Space");
  await page.waitForTimeout(200);
  assert.equal((await savedTable(page)).length > 0, true);
  assert.deepEqual(await page.evaluate(() => window.refused), []);
  await context.close();
  // A phone: the keys are a grid of keys, two to a row.
  const phone = await phoneContext();
  const touch = (await open({ context: phone, url: server.url, init: recordRefusals })).page;
  await expectScreen(touch, "menu_start.png");
  const [left, right] = await Promise.all(["ArrowLeft", "ArrowRight"].map((code) => touch.locator(`[data-code="${code}"]`).boundingBox()));
  assert.ok(left.y === right.y && right.x >= left.x + left.width && left.height >= 44, "the keys are no grid");
  assert.deepEqual(await touch.evaluate(() => window.refused), []);
  await phone.close();
  await server.close();
  // A policy without 'wasm-unsafe-eval': the one line says what the site must allow.
  const { server: strict } = await siteCopy("csp-nowasm", { headers: { "content-security-policy": "default-src 'self'" } });
  const refused = await newContext();
  const { page: blocked } = await open({ context: refused, url: strict.url, quiet: true });
  await blocked.waitForFunction(() => /cannot start/.test(document.getElementById("status").textContent));
  assert.equal(await blocked.textContent("#status"), "The game cannot start: the site's Content-Security-Policy " +
               "forbids WebAssembly (its script-src needs 'wasm-unsafe-eval').");
  await refused.close();
  await strict.close();
});

// The hall of fame's server as a real process on a free loopback port, serving the built page
// beside its own paths; resolves with its address once it listens.
const kHall = process.env.BLOXEN_HALL;
function startHall(dir) {
  mkdirSync(dir, { recursive: true });
  const hall = spawn(kHall, ["--listen", "127.0.0.1:0", "--db", join(dir, "hall.db"), "--site", kSite,
                             "--checker", process.env.BLOXEN_CHECKER], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let said = "";
    const stopped = new Promise((done) => hall.on("exit", done));
    stopped.then((code) => reject(new Error(`bloxen-hall ended (${code}): ${said}`)));
    hall.stdout.on("data", (data) => {
      said += data;
      const at = said.match(/http:\/\/127\.0\.0\.1:(\d+)/);
      if (at) resolve({ url: `http://127.0.0.1:${at[1]}/`, stopped, stop: () => hall.kill("SIGTERM") });
    });
  });
}

test("a page kept offline by a hall's server leaves the hall's own paths to it", { skip: !kHall && "BLOXEN_HALL is not set: this build has no bloxen-hall" }, async () => {
  const hall = await startHall(join(scratch, "hall"));
  try {
    const context = await newContext();
    // The game page under the hall's own Content-Security-Policy, with no refusal or error.
    const { page } = await open({ context, url: hall.url, init: recordRefusals, quiet: true });
    // The game's errors; the hall's plain pages (its text, their missing icon) are the server's.
    const errors = [];
    page.on("console", (m) => {
      const game = !/\/(hall|healthz|metrics|api\/.*)$/.test(new URL(page.url()).pathname);
      if (game && (m.type() === "error" || m.type() === "warning")) errors.push(`${page.url()}: ${m.text()}`);
    });
    page.on("pageerror", (e) => errors.push(`${page.url()}: ${e.message}`));
    await expectScreen(page, "menu_start.png");
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.refused), []);
    // Kept by the worker, the page still learns from the hall itself that one serves it.
    await page.reload();
    await page.waitForFunction(() => window.bloxenPage && window.bloxenPage.onGame, null, { timeout: 10000 });
    // The worker keeps the page for its own path and any query, and no other.
    for (const path of ["hall", "healthz", "metrics", "api/top", "api/games/1/recording"]) {
      await page.goto(hall.url + path);
      assert.ok(!(await page.evaluate(() => !!document.getElementById("screen"))), `/${path} shows the game`);
    }
    await page.goto(hall.url + "hall");
    assert.match(await page.textContent("h1"), /Hall of fame/);
    // The page's own path with a query comes from the worker's cache, the server gone; the
    // hall's table does not.
    hall.stop();
    await hall.stopped;
    for (const query of ["?watch=3", "?challenge", "index.html?watch=3"]) {
      await page.goto(hall.url + query);
      await expectScreen(page, "menu_start.png");
      assert.match(await page.textContent("#status"), /No hall of fame serves this page/, query);
    }
    assert.deepEqual(errors, []);
    await assert.rejects(page.goto(hall.url + "hall"));
    await context.close();
  } finally {
    hall.stop();
  }
});

// A phone at the name entry, played there on the keyboard (the keys' rules are another test's).
async function phoneAtNameEntry() {
  const context = await phoneContext();
  const { page } = await open({ context });
  await expectScreen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await playToNameEntry(page);
  // A touch brings back the controls the keys put away, and with them the name's input.
  const box = await page.locator("#screen").boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => document.body.classList.contains("typing"));
  return { context, page };
}

test("the phone's name input shows exactly what the game holds of the name", async () => {
  const { context, page } = await phoneAtNameEntry();
  const input = page.locator("#name");
  await input.focus();
  // [typed, the input then]: refused characters never show, a letter shows as it is stored.
  const steps = [["A\u{1F600}:", "A"], ["b", "Ab"], ["\b", "A"], ["\u00f8", "A\u00f6"], [":::", "A\u00f6"], ["\b", "A"]];
  for (const [typed, want] of steps) {
    if (typed === "\b") await page.keyboard.press("Backspace");
    else await page.keyboard.insertText(typed);
    await page.waitForFunction((v) => document.getElementById("name").value === v, want, { timeout: 2000 })
      .catch(() => {});
    assert.equal(await input.inputValue(), want, `after ${JSON.stringify(typed)}`);
  }
  await page.keyboard.insertText("Q");
  const saves = await page.evaluate(() => window.bloxenStore.saves);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => window.bloxenStore.saves > n, saves);
  assert.match((await savedTable(page)).toString("latin1"), /^AQ:\d+;\r\r\n/);
  await context.close();
});

test("a touch in the gaps between the on-screen keys or on their pads' edge leaves the game its keys", async () => {
  const context = await phoneContext(kLandscape);
  const { page } = await open({ context });
  await expectScreen(page, "menu_start.png");
  const space = await page.locator('[data-code="Space"]').boundingBox();
  await page.touchscreen.tap(space.x + space.width / 2, space.y + space.height / 2);
  await page.waitForTimeout(200);
  // Between ← and →, between → and ↓ drop, a pad's padding, the gap below Space, the controls' edge.
  const spots = await page.evaluate(() => {
    const box = (code) => document.querySelector(`[data-code="${code}"]`).getBoundingClientRect();
    const [l, r, d, s] = ["ArrowLeft", "ArrowRight", "ArrowDown", "Space"].map(box);
    const pad = document.querySelector(".pad").getBoundingClientRect();
    const side = document.getElementById("side").getBoundingClientRect();
    return [[(l.right + r.left) / 2, l.top + l.height / 2], [r.left + r.width / 2, (r.bottom + d.top) / 2],
            [pad.left + 2, pad.top + pad.height / 2], [s.left + s.width / 2, s.bottom + 4],
            [side.left + 2, side.top + 2]];
  });
  for (const [x, y] of spots) {
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(100);
    const where = `a tap at ${Math.round(x)},${Math.round(y)}`;
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", `${where} took the focus`);
    assert.ok(!(await shown(page, "#paused")), `${where} paused the game`);
  }
  await context.close();
});

test("a file's size in bytes as it is; the lost keyboard outranks an older note; Escape answers the question no", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  const file = (bytes, name) => pickFile(page, Buffer.alloc(bytes, 0x41), name);
  await file(65537, "big.BLS");
  await page.waitForFunction(() => /big\.BLS/.test(document.getElementById("status").textContent));
  assert.equal(await page.textContent("#status"),
               "big.BLS (65,537 bytes) is no table: DATA.BLS is at most 65,536 bytes. Nothing was changed.");
  await page.focus("#screen");
  await page.evaluate(() => document.getElementById("mute").focus());
  assert.match(await page.textContent("#status"), /^The game has lost the keyboard/);
  await page.focus("#screen");
  await file(14, "small.BLS");
  await page.waitForSelector("#confirm:not([hidden])");
  assert.match(await page.textContent("#question"), /small\.BLS \(14 bytes, first "AAAAAAAAAA" 0\)\?$/);
  await page.keyboard.press("Escape");
  await page.waitForSelector("#confirm", { state: "hidden" });
  assert.equal(await page.textContent("#status"), "small.BLS was not loaded; the table here is as it was.");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await context.close();
});

test("a thumb slid from key to key presses the one it is on; Space after the end plays again; buttons a thumb tall", async () => {
  const context = await phoneContext(kLandscape);
  const { page } = await open({ context });
  await expectScreen(page, "menu_start.png");
  const session = await context.newCDPSession(page);
  const at = async (code) => {
    const box = await page.locator(`[data-code="${code}"]`).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1, radiusX: 5, radiusY: 5 };
  };
  await page.evaluate(() => {
    window.keys = [];
    for (const type of ["keydown", "keyup"]) {
      document.getElementById("screen").addEventListener(type, (e) => window.keys.push(`${type} ${e.code}`));
    }
  });
  const touch = (type, point) => session.send("Input.dispatchTouchEvent", { type, touchPoints: point ? [point] : [] });
  const [left, right] = [await at("ArrowLeft"), await at("ArrowRight")];
  await touch("touchStart", left);
  await touch("touchMove", { ...left, x: (left.x + right.x) / 2 });
  await touch("touchMove", right);
  await touch("touchEnd");
  assert.deepEqual(await page.evaluate(() => window.keys),
                   ["keydown ArrowLeft", "keyup ArrowLeft", "keydown ArrowRight", "keyup ArrowRight"]);
  for (const id of ["mute", "load", "save"]) {
    const box = await page.locator(`#${id}`).boundingBox();
    assert.ok(box.height >= 44, `#${id} is ${box.height} CSS px tall`);
  }
  // Exit from the menu ends the program; the keys stay up, and Space plays again.
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Space");
  await page.waitForSelector("#ended.shown");
  await page.touchscreen.tap(0, 0);  // the keys come back after the keyboard's press
  const space = await at("Space");
  await page.touchscreen.tap(space.x, space.y);
  await expectScreen(page, "menu_start.png");
  await context.close();
});

test("for a screen reader: the on-screen keys are reached and pressed without a pointer; Sound keeps its name", async () => {
  const context = await phoneContext();
  const { page } = await open({ context });
  await expectScreen(page, "menu_start.png");
  // A screen reader's activation is a click with no pointer.
  await page.evaluate(() => document.querySelector('[data-code="ArrowDown"]').click());
  await expectScreen(page, "menu_markers_highscore.png");
  // Reached by focus, pressed by Enter: the game keeps its keys meanwhile.
  await page.evaluate(() => document.querySelector('[data-code="ArrowUp"]').focus());
  await page.keyboard.press("Enter");
  await expectScreen(page, "menu_start.png");
  assert.ok(!(await shown(page, "#paused")), "the focus on a key paused the game");
  await page.getByRole("button", { name: "Sound", exact: true, pressed: true }).click();
  assert.equal(await page.getByRole("button", { name: "Sound", exact: true, pressed: false }).count(), 1);
  await context.close();
});

const kAxe = readFileSync(new URL("./node_modules/axe-core/axe.min.js", import.meta.url), "utf8");

// The serious and critical findings of axe-core on the page as it stands.
async function axeFindings(page) {
  await page.evaluate(kAxe);
  return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
}

test("for a screen reader: each screen in words from the game's own texts, PAUSED told; no serious finding of axe on any", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  const told = () => page.textContent("#told");
  const findings = {};
  findings.menu = await axeFindings(page);
  assert.equal(await told(), "BLOXEN X, Menu, New Game, Highscore, Credits, Exit");
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.getElementById("told").textContent === "Highscore");
  await page.keyboard.press("Space");
  await page.waitForFunction(() => /^HIGHSCORE, Name, Score, 1\., 0, 2\., 0/.test(document.getElementById("told").textContent));
  findings.table = await axeFindings(page);
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.getElementById("told").textContent.startsWith("BLOXEN X, Menu"));
  // In a game only its score and level are told, as they change; a key never, nor a burst of
  // them. The game of seed 3 clears a row with these keys (the clock's second is the seed).
  await page.keyboard.press("ArrowUp");
  await page.waitForTimeout(300);
  await page.evaluate(() => {
    window.changes = 0;
    new MutationObserver((records) => { window.changes += records.length; })
      .observe(document.getElementById("told"), { childList: true, characterData: true, subtree: true });
    window.realNow = Date.now;
    Date.now = () => 3000;
  });
  const changes = () => page.evaluate(() => window.changes);
  const keys = ["Space", "ArrowUp", ..."LLLLL", "ArrowDown", ..."LLLL", "ArrowDown", ..."LL", "ArrowDown",
                ..."UUU", ..."RR"].map((key) => ({ L: "ArrowLeft", R: "ArrowRight", U: "ArrowUp" })[key] || key);
  for (const key of keys) await press(page, key);
  await page.evaluate(() => { Date.now = window.realNow; });
  assert.equal(await changes(), 0, `told in play: ${await told()}`);
  await press(page, "ArrowDown");  // the row is cleared
  await page.waitForFunction(() => document.getElementById("told").textContent === "Score 100", null, { timeout: 4000 });
  for (let i = 0; i < 30; ++i) await page.keyboard.press(["ArrowLeft", "ArrowRight", "ArrowUp"][i % 3]);
  await page.waitForTimeout(3500);
  assert.deepEqual([await told(), await changes()], ["Score 100", 1]);
  await page.evaluate(() => document.getElementById("mute").focus());
  await page.waitForFunction(() => document.getElementById("told").textContent === "PAUSED");
  findings.paused = await axeFindings(page);
  await page.focus("#screen");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#ended.shown");
  findings.ended = await axeFindings(page);
  await context.close();
  const phone = await phoneContext();
  const touch = (await open({ context: phone })).page;
  await expectScreen(touch, "menu_start.png");
  findings.phone = await axeFindings(touch);
  await phone.close();
  assert.deepEqual(findings, { menu: [], table: [], paused: [], ended: [], phone: [] });
});

test("the controls never cover the picture, also where the whole window gives a larger one", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  // [window, the scale the whole window allows]
  const cases = [[[640, 480], 1], [[760, 520], 1], [[880, 560], 1], [[1280, 960], 2], [[1280, 1024], 2], [[1520, 1020], 2]];
  for (const [[width, height], k] of cases) {
    await page.setViewportSize({ width, height });
    await page.waitForFunction((size) => window.bloxenLayout.placed === size, `${width}x${height}@1`);
    await page.evaluate(() => { document.getElementById("status").textContent = "A note of the page's, long enough to take two lines where the window is narrow."; });
    await page.evaluate(() => window.bloxenLayout.place());
    const [picture, side] = await page.evaluate(() => ["screen", "side"].map((id) => document.getElementById(id).getBoundingClientRect().toJSON()));
    assert.equal(await page.evaluate(() => window.bloxenLayout.k), k, `${width}x${height}`);
    assert.ok(side.top >= picture.bottom || side.left >= picture.right, `${width}x${height}: the controls ${JSON.stringify(side)} cover the picture ${JSON.stringify(picture)}`);
  }
  await context.close();
});

test("a speaker left silent suspends its sound after a few seconds, and a tone brings it back", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await page.keyboard.press("ArrowDown");  // the first key, which allows sound
  const state = () => page.evaluate(() => window.bloxenHooks.speaker.context.state);
  await page.waitForFunction(() => window.bloxenHooks.speaker.context?.state === "running");
  await page.waitForFunction(() => window.bloxenHooks.speaker.context.state === "suspended", null, { timeout: 6000 });
  // Keys alone make no sound: the menu stays suspended.
  await page.keyboard.press("ArrowUp");
  await page.waitForTimeout(200);
  assert.equal(await state(), "suspended");
  await page.evaluate(() => window.bloxenHooks.speaker.tone(440));
  await page.waitForFunction(() => window.bloxenHooks.speaker.context.state === "running");
  await page.waitForTimeout(3500);
  assert.equal(await state(), "running", "suspended while a tone sounds");
  await page.evaluate(() => window.bloxenHooks.speaker.tone(0));
  await page.waitForFunction(() => window.bloxenHooks.speaker.context.state === "suspended", null, { timeout: 6000 });
  await context.close();
});

test("no page logged an error or a warning", () => {
  assert.deepEqual(complaints, []);
});
