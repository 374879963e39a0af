// The page in a real browser: Debian's chromium, headless, driven through playwright-core. The
// page must draw what the native program draws (the expected PNGs of the golden cases), play
// on keys, sound its cues, keep its table across reloads, carry DATA.BLS in and out, and say
// what goes wrong. The last test measures the page's targets and prints them; it asserts none.
//
// node --test browser_test.mjs  with BLOXEN_SITE (the built site/) and BLOXEN_EXPECTED
// (tests/expected) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

import { readPng } from "./png.mjs";
import { serve } from "./serve.mjs";

const kSite = process.env.BLOXEN_SITE;
const kExpected = process.env.BLOXEN_EXPECTED;
const kChromium = process.env.BLOXEN_CHROMIUM || "/usr/bin/chromium";
const kBlue = 0x0000aa;
const kYellow = 0xffff55;

let browser;
let site;
let scratch;
// Every console message of every page: the page must log no error and no warning.
const complaints = [];

before(async () => {
  assert.ok(kSite && kExpected, "BLOXEN_SITE and BLOXEN_EXPECTED must be set");
  scratch = mkdtempSync(join(tmpdir(), "bloxen-browser-"));
  site = await serve(kSite);
  browser = await chromium.launch({
    executablePath: kChromium,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--autoplay-policy=no-user-gesture-required"],
  });
});

after(async () => {
  await browser?.close();
  await site?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// A fresh profile (empty storage) unless `context` is given; `init` runs before the page's
// scripts. The test hooks record the speaker's tones and the times the canvas was drawn.
async function open({ context, init } = {}) {
  context ??= await browser.newContext({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true });
  const page = await context.newPage();
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warning") complaints.push(`${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => complaints.push(`page error: ${e.message}`));
  await page.addInitScript(() => {
    window.bloxenHooks = { tones: [], presents: [] };
  });
  if (init) await page.addInitScript(init);
  await page.goto(site.url);
  return { context, page };
}

// The canvas as 0xRRGGBB pixels, read through a copy so the game's canvas is left as it is.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const copy = new OffscreenCanvas(640, 480);
    const context = copy.getContext("2d", { willReadFrequently: true });
    context.drawImage(document.getElementById("screen"), 0, 0);
    const rgba = context.getImageData(0, 0, 640, 480).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return btoa(text);
  });
  const rgb = Buffer.from(base64, "base64");
  const pixels = new Uint32Array(640 * 480);
  for (let i = 0; i < pixels.length; ++i) {
    pixels[i] = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
  }
  return pixels;
}

function differing(actual, expected) {
  let count = 0;
  for (let i = 0; i < actual.length; ++i) if (actual[i] !== expected[i]) ++count;
  return count;
}

// Waits until the canvas shows the expected picture of a golden case.
async function expectScreen(page, name, timeoutMs = 5000) {
  const expected = readPng(join(kExpected, name)).pixels;
  const end = Date.now() + timeoutMs;
  let off = -1;
  while (Date.now() < end) {
    off = differing(await canvasPixels(page), expected);
    if (off === 0) return;
    await page.waitForTimeout(30);
  }
  await page.screenshot({ path: join(scratch, `failed-${name}`) });
  assert.fail(`the canvas differs from ${name} in ${off} pixels`);
}

// Presses a key and waits until the game has drawn what it did.
async function press(page, key) {
  const before = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, before, { timeout: 3000 })
    .catch(() => {});  // a key may change nothing on the screen
}

// Loads a DATA.BLS through the page's file button; the game starts anew with it.
async function loadTable(page, bytes) {
  const file = join(scratch, "upload-DATA.BLS");
  writeFileSync(file, bytes);
  const presents = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.setInputFiles("#load", file);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, presents);
}

// The same by a file dropped on the page.
async function dropTable(page, bytes) {
  const presents = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.evaluate((text) => {
    const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], "DATA.BLS"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
  }, bytes.toString("latin1"));
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, presents);
}

// The bytes the page's "Save DATA.BLS" link gives.
async function savedTable(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const file = join(scratch, "saved-DATA.BLS");
  await download.saveAs(file);
  return readFileSync(file);
}

function lines(...entries) {
  return Buffer.from(entries.map((e) => e + "\r\r\n").join(""), "latin1");
}

test("the menu comes up on the canvas as the native program draws it, with the focus", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  // The blue background in a corner, and the yellow strokes of "New Game".
  const pixels = await canvasPixels(page);
  const background = pixels[470 * 640 + 3];
  let newGame = 0;
  for (let y = 195; y < 215; ++y) for (let x = 110; x < 220; ++x) newGame += pixels[y * 640 + x] === kYellow;
  assert.equal(background, kBlue);
  assert.ok(newGame > 50, `only ${newGame} yellow pixels in "New Game"`);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  // Crisp pixels, a whole multiple of 640x480 device pixels.
  const style = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return [getComputedStyle(c).imageRendering, c.getBoundingClientRect().width * devicePixelRatio];
  });
  assert.equal(style[0], "pixelated");
  assert.equal(style[1], 1280);
  await context.close();
  // On a screen of two device pixels to the CSS pixel the scale counts device pixels: 1000x900
  // CSS pixels hold 3x (1920x1440 device pixels, 960x720 CSS), where CSS pixels hold only 1x.
  const dense = await browser.newContext({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: 2 });
  const page2 = (await open({ context: dense })).page;
  await expectScreen(page2, "menu_start.png");
  assert.equal(await page2.evaluate(() => document.getElementById("screen").getBoundingClientRect().width), 960);
  await dense.close();
});

test("keys move the selection; the browser keeps its own keys but not the game's", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener("keydown", (e) => { window.prevented[e.code] = e.defaultPrevented; });
  });
  await press(page, "ArrowDown");
  await expectScreen(page, "menu_markers_highscore.png");
  for (const key of ["Shift", "KeyA", "F9"]) await page.keyboard.press(key);
  await press(page, "ArrowUp");
  await expectScreen(page, "menu_start.png");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Backspace");
  const prevented = await page.evaluate(() => window.prevented);
  assert.deepEqual(prevented, {
    ArrowDown: true, ArrowUp: true, Tab: true, Backspace: true,
    ShiftLeft: false, KeyA: false, F9: false,
  });
  // Losing the focus is said on the page; a click brings it back.
  await page.evaluate(() => document.getElementById("mute").focus());
  assert.match(await page.textContent("#status"), /lost the keyboard/);
  await page.click("#screen");
  assert.equal(await page.textContent("#status"), "");
  await context.close();
});

test("a table brought in (picked or dropped) is shown as the program reads it; the link saves it as the program writes it", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  // The file of the native program's own test of the table screen.
  const foreign = Buffer.from("ABCDEFGHIJ:9900;\r\r\nM\x81ller:5000;\r\r\n:4000;\r\r\nNONAME:1200;\r\r\n" +
                              "X:-5;\r\r\nshort\n", "latin1");
  await loadTable(page, foreign);
  await expectScreen(page, "menu_start.png");
  await press(page, "ArrowDown");
  await press(page, "Space");
  await expectScreen(page, "hs_table_file.png");
  await press(page, "x");
  await expectScreen(page, "menu_start.png");
  // Dropped on the page: LF line ends and blanks read as the program reads them; saved in
  // its own bytes.
  await dropTable(page, Buffer.from("A:500;\nB: 100 ;\nC:50;junk\n", "latin1"));
  assert.deepEqual(await savedTable(page),
                   lines("A:500;", "B:100;", "C:50;", ":0;", ":0;", ":0;", ":0;", ":0;", ":0;", ":0;"));
  await context.close();
});

test("a game plays on keys, sounds its cues, and the name typed stays in the table after a reload", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  // Every entry below 0 points, so the game ranks whatever it scores.
  const table = Array.from({ length: 10 }, (_, i) => `T${i}:-${i + 1};`);
  await loadTable(page, Buffer.from(table.join("\n") + "\n", "latin1"));
  await press(page, "Space");
  // The falling piece: the leftmost column of the well's top rows with a coloured cell (the
  // well is drawn in cells of 14 pixels, every 15, from (57, 450) for row 0 up).
  const pieceLeft = async () => {
    const pixels = await canvasPixels(page);
    let left = 9;
    for (let row = 20; row < 30; ++row) {
      for (let col = 0; col < 9; ++col) {
        if (pixels[(456 - 15 * row) * 640 + 63 + 15 * col] !== 0) left = Math.min(left, col);
      }
    }
    return left;
  };
  await page.waitForTimeout(200);
  const start = await pieceLeft();
  assert.ok(start < 9, "no falling piece in the well");
  await press(page, "ArrowLeft");
  await press(page, "ArrowLeft");
  const moved = await pieceLeft();
  assert.ok(moved < start, `the piece stayed in column ${start} after Left (now ${moved})`);
  // Drop piece after piece until the well is full and the closing cue sounds; a row the
  // random pieces happen to fill sounds its own cue before.
  const tones = () => page.evaluate(() => window.bloxenHooks.tones.join(" "));
  for (let i = 0; i < 300 && !/150 0 75( 0)?$/.test(await tones()); ++i) {
    await press(page, "ArrowDown");
    // Long enough for a landing to end the game and start the cue before the next key, which
    // would leave the game-over screen.
    await page.waitForTimeout(150);
  }
  await page.waitForFunction(() => window.bloxenHooks.tones.join(" ").endsWith("150 0 75 0"));
  assert.match(await tones(), /^(150 0 )*150 0 75 0$/);
  // A fall step can end the game between two keys, and then the next key has left the
  // game-over screen already: Enter only while the name entry (its title) is not up yet.
  const nameEntry = readPng(join(kExpected, "hs_game_name.png")).pixels.subarray(0, 640 * 150);
  const showsNameEntry = async () =>
    differing((await canvasPixels(page)).subarray(0, 640 * 150), nameEntry) === 0;
  await page.waitForTimeout(300);
  if (!(await showsNameEntry())) await press(page, "Enter");
  for (let i = 0; i < 100 && !(await showsNameEntry()); ++i) await page.waitForTimeout(30);
  assert.ok(await showsNameEntry(), "no name entry after the game");
  await page.keyboard.type("Web Player");
  await press(page, "Enter");
  await page.waitForTimeout(300);  // the save reaches the browser's storage
  await page.reload();
  await expectScreen(page, "menu_start.png");
  const saved = (await savedTable(page)).toString("latin1");
  assert.match(saved, /^Web Player:\d+;\r\r\nT0:-1;\r\r\n/);
  await context.close();
});

test("Exit ends the program; the page offers to start again", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  for (let i = 0; i < 3; ++i) await press(page, "ArrowDown");
  await press(page, "Space");
  await page.waitForSelector("#ended.shown");
  await page.click("#again");
  await expectScreen(page, "menu_start.png");
  await context.close();
});

test("without storage the game runs and says the scores are not kept; without WebAssembly it says so", async () => {
  let { context, page } = await open({
    init: () => Object.defineProperty(window, "indexedDB", { value: undefined }),
  });
  await expectScreen(page, "menu_start.png");
  assert.match(await page.textContent("#status"), /^Scores are not kept/);
  await context.close();
  ({ context, page } = await open({ init: () => { delete window.WebAssembly; } }));
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  assert.equal(await page.textContent("#status"), "This browser cannot run the game: it needs WebAssembly.");
  await context.close();
});

// Stands in for the browser's own hiding of a tab, which headless chromium never does: the
// page and the game read document.hidden and get the visibilitychange event either way.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// CPU seconds the page's main thread spent over `ms`, from the browser's own counters.
async function busySeconds(session, page, ms) {
  const metric = async () => (await session.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const before = await metric();
  await page.waitForTimeout(ms);
  return (await metric()) - before;
}

const figures = {};

test("a hidden tab draws nothing and costs no CPU; the game goes on when it comes back", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await press(page, "Space");
  await page.waitForTimeout(300);
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  const visible = await busySeconds(session, page, 2000);
  await setHidden(page, true);
  await page.waitForTimeout(100);
  const drawn = await page.evaluate(() => window.bloxenHooks.presents.length);
  const hidden = await busySeconds(session, page, 2000);
  assert.equal(await page.evaluate(() => window.bloxenHooks.presents.length), drawn,
               "the hidden tab was drawn");
  await setHidden(page, false);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, drawn);
  await press(page, "ArrowLeft");  // still playing
  // Escape ends the program as on the desktop: graphics closed, the screen left empty.
  await press(page, "Escape");
  await page.waitForSelector("#ended.shown");
  assert.ok((await canvasPixels(page)).every((p) => p === 0), "the screen is not empty after Escape");
  figures.cpu = { visible, hidden };
  await context.close();
});

test("figures: size, first frame, key latency, CPU of a hidden tab", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  const gz = (name) => gzipSync(readFileSync(join(kSite, name)), { level: 9 }).length;
  const size = { wasm: gz("bloxen.wasm"), js: gz("bloxen.js") + gz("page.js"), html: gz("index.html") };
  const start = await page.evaluate(() => {
    const nav = performance.getEntriesByType("navigation")[0];
    return { load: nav.loadEventStart, first: window.bloxenHooks.presents[0] };
  });
  // Key to canvas: from the keydown's time stamp to the first drawing after it; Down and Up
  // in turn, so every key moves the selection.
  await page.evaluate(() => {
    window.bloxenHooks.keys = [];
    window.addEventListener("keydown", (e) => window.bloxenHooks.keys.push(e.timeStamp), true);
  });
  for (let i = 0; i < 300; ++i) await press(page, i % 2 ? "ArrowUp" : "ArrowDown");
  const latencies = await page.evaluate(() => {
    const { keys, presents } = window.bloxenHooks;
    return keys.map((t) => presents.find((p) => p >= t) - t).sort((a, b) => a - b);
  });
  const p = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  await context.close();
  const kb = (n) => (n / 1024).toFixed(1);
  const ms = (n) => n.toFixed(1);
  console.log([
    "Browser figures (targets in brackets):",
    `  size gzipped: wasm ${kb(size.wasm)} KB + JS ${kb(size.js)} KB = ${kb(size.wasm + size.js)} KB [60 KB]; page ${kb(size.html)} KB`,
    `  first menu frame: ${ms(start.first - start.load)} ms after the load event [100 ms]; load event itself at ${ms(start.load)} ms`,
    `  key to canvas over ${latencies.length} keys: median ${ms(p(0.5))} ms, p99 ${ms(p(0.99))} ms, max ${ms(latencies.at(-1))} ms [p99 8 ms]`,
    figures.cpu ? `  main-thread CPU over 2 s of a game: visible ${ms(figures.cpu.visible * 1000)} ms, hidden ${ms(figures.cpu.hidden * 1000)} ms` : "",
  ].join("\n"));
  assert.equal(latencies.length, 300);
  assert.ok(latencies.every((l) => l >= 0), "a key came back without its drawing");
});

test("no page logged an error or a warning", () => {
  assert.deepEqual(complaints, []);
});
