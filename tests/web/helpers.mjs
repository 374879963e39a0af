// What the browser test does to the page: open it in a fresh or a given profile, read the
// canvas and the screen, press keys, bring tables in and take them out, play a game.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";

import { readPng } from "./png.mjs";
import { serve } from "./serve.mjs";

export const kSite = process.env.BLOXEN_SITE;
export const kExpected = process.env.BLOXEN_EXPECTED;
export const kChromium = process.env.BLOXEN_CHROMIUM || "/usr/bin/chromium";

export const env = { browser: null, site: null, scratch: "" };
// Every console message of every page opened without `quiet`: none may be an error or a
// warning.
export const complaints = [];

// Debian's chromium, headless, quiet on the network.
export function launchChromium() {
  return chromium.launch({
    executablePath: kChromium,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--autoplay-policy=no-user-gesture-required",
           // A host name of no secure origin that stays on this machine (hosts_test.mjs).
           "--host-resolver-rules=MAP bloxen.test 127.0.0.1"],
  });
}

export async function launch(scratch) {
  env.scratch = scratch;
  env.site = await serve(kSite);
  env.browser = await launchChromium();
}

export function newContext(options = {}) {
  return env.browser.newContext({ viewport: { width: 1400, height: 1100 }, acceptDownloads: true,
                                  ...options });
}

// A phone: touch, no mouse, three device pixels to the CSS pixel; a fresh profile.
export const kPortrait = { width: 390, height: 844 };
export const kLandscape = { width: 844, height: 390 };
export function phoneContext(viewport = kPortrait) {
  return newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
}

// A fresh profile (empty storage) unless `context` is given; `init` runs before the page's
// scripts. The test hooks record the speaker's tones and the times the canvas was drawn.
export async function open({ context, init, url, quiet } = {}) {
  context ??= await newContext();
  const page = await context.newPage();
  if (!quiet) {
    page.on("console", (m) => {
      if (m.type() === "error" || m.type() === "warning") complaints.push(`${m.type()}: ${m.text()}`);
    });
    page.on("pageerror", (e) => complaints.push(`page error: ${e.message}`));
  }
  await page.addInitScript(() => {
    window.bloxenHooks = { tones: [], presents: [] };
  });
  if (init) await page.addInitScript(init);
  await page.goto(url || env.site.url);
  return { context, page };
}

// The canvas as 640x480 0xRRGGBB pixels: one from each k x k block, read through a copy so
// the game's canvas is left as it is.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const k = Number.isInteger(window.bloxenLayout.k) ? window.bloxenLayout.k : 1;
    const copy = new OffscreenCanvas(640, 480);
    const context = copy.getContext("2d", { willReadFrequently: true });
    context.imageSmoothingEnabled = false;
    context.drawImage(document.getElementById("screen"), 0, 0, 640 * k, 480 * k, 0, 0, 640, 480);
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

export function differing(actual, expected) {
  let count = 0;
  for (let i = 0; i < actual.length; ++i) if (actual[i] !== expected[i]) ++count;
  return count;
}

export function expectedPixels(name) {
  return readPng(join(kExpected, name)).pixels;
}

// Waits until the canvas shows the expected picture of a golden case.
export async function expectScreen(page, name, timeoutMs = 5000) {
  const expected = expectedPixels(name);
  const end = Date.now() + timeoutMs;
  let off = -1;
  while (Date.now() < end) {
    off = differing(await canvasPixels(page), expected);
    if (off === 0) return;
    await page.waitForTimeout(30);
  }
  await page.screenshot({ path: join(env.scratch, `failed-${name}`) });
  assert.fail(`the canvas differs from ${name} in ${off} pixels`);
}

// Presses a key and waits until the game has drawn what it did.
export async function press(page, key) {
  const before = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, before, { timeout: 3000 })
    .catch(() => {});  // a key may change nothing on the screen
}

const presents = (page) => page.evaluate(() => window.bloxenHooks.presents.length);

// Answers the page's question before a table replaces the stored one; the game starts anew.
export async function confirmTable(page) {
  const before = await presents(page);
  await page.click("#replace");
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, before);
}

// Offers a file through the page's Load button (its file input), as `name`.
export async function pickFile(page, bytes, name = "DATA.BLS") {
  const file = join(env.scratch, name);
  writeFileSync(file, bytes);
  await page.setInputFiles("#file", file);
}

// Loads a DATA.BLS through the Load button and confirms it.
export async function loadTable(page, bytes) {
  await pickFile(page, bytes);
  await page.waitForSelector("#confirm:not([hidden])");
  await confirmTable(page);
}

// Drops a file on the page; the page asks before it takes it.
export async function dropFile(page, bytes, name = "DATA.BLS") {
  await page.evaluate(([text, fileName]) => {
    const files = new DataTransfer();
    files.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], fileName));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
  }, [bytes.toString("latin1"), name]);
  await page.waitForSelector("#confirm:not([hidden])");
}

// The bytes the page's "Save DATA.BLS" button gives.
export async function savedTable(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const file = join(env.scratch, "saved-DATA.BLS");
  await download.saveAs(file);
  return readFileSync(file);
}

export function lines(...entries) {
  return Buffer.from(entries.map((e) => e + "\r\r\n").join(""), "latin1");
}

// Every entry below 0 points, so a game ranks whatever it scores.
export const kLowTable = Buffer.from(
  Array.from({ length: 10 }, (_, i) => `T${i}:-${i + 1};`).join("\n") + "\n", "latin1");

// The leftmost column of the falling piece: the well's top rows with a coloured cell (the
// well is drawn in cells of 14 pixels, every 15, from (57, 450) for row 0 up); 9 for none.
export async function pieceLeft(page) {
  const pixels = await canvasPixels(page);
  let left = 9;
  for (let row = 20; row < 30; ++row) {
    for (let col = 0; col < 9; ++col) {
      if (pixels[(456 - 15 * row) * 640 + 63 + 15 * col] !== 0) left = Math.min(left, col);
    }
  }
  return left;
}

// From the menu: a game dropped piece after piece until the well is full and the closing
// cue sounds, then the name entry. Returns at the name entry.
export async function playToNameEntry(page) {
  await press(page, "Space");
  const tones = () => page.evaluate(() => window.bloxenHooks.tones.join(" "));
  const done = /150 0 75( 0)?$/;
  for (let i = 0; i < 300 && !done.test(await tones()); ++i) {
    await press(page, "ArrowDown");
    // Long enough for a landing to end the game and start the cue before the next key, which
    // would leave the game-over screen.
    await page.waitForTimeout(150);
  }
  await page.waitForFunction(() => window.bloxenHooks.tones.join(" ").endsWith("150 0 75 0"));
  // A fall step can end the game between two keys, and then the next key has left the
  // game-over screen already: Enter only while the name entry (its title) is not up yet.
  const nameEntry = expectedPixels("hs_game_name.png").subarray(0, 640 * 150);
  const showsNameEntry = async () =>
    differing((await canvasPixels(page)).subarray(0, 640 * 150), nameEntry) === 0;
  await page.waitForTimeout(300);
  if (!(await showsNameEntry())) await press(page, "Enter");
  for (let i = 0; i < 100 && !(await showsNameEntry()); ++i) await page.waitForTimeout(30);
  assert.ok(await showsNameEntry(), "no name entry after the game");
}

// Types the name and waits until the save has reached the browser's storage.
export async function enterName(page, name) {
  const saves = await page.evaluate(() => window.bloxenStore.saves);
  // Typed text carries no Tab key: a tab in the name is pressed as the key.
  for (const [i, part] of name.split("\t").entries()) {
    if (i > 0) await page.keyboard.press("Tab");
    await page.keyboard.type(part);
  }
  await press(page, "Enter");
  await page.waitForFunction((n) => window.bloxenStore.saves > n, saves);
}

// Stands in for the browser's own hiding of a tab, which headless chromium never does: the
// page and the game read document.hidden and get the visibilitychange event either way.
export async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

export { readPng };
