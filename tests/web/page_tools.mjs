// What the browser tests do to the page: read its canvas, wait for a golden picture, carry a
// DATA.BLS in through the file button and out through the save link.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { readPng } from "./png.mjs";

// The canvas as 0xRRGGBB pixels, read through a copy so the game's canvas is left as it is.
export async function canvasPixels(page) {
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

export function differing(actual, expected) {
  let count = 0;
  for (let i = 0; i < actual.length; ++i) if (actual[i] !== expected[i]) ++count;
  return count;
}

// Waits until the canvas shows the expected picture `name` of a golden case in `expectedDir`;
// a failure leaves a screenshot in `scratch`.
export async function expectScreen(page, expectedDir, scratch, name, timeoutMs = 5000) {
  const expected = readPng(join(expectedDir, name)).pixels;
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

// Loads a DATA.BLS through the page's file button; the game starts anew with it.
export async function loadTable(page, scratch, bytes) {
  const file = join(scratch, "upload-DATA.BLS");
  writeFileSync(file, bytes);
  const presents = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.setInputFiles("#load", file);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, presents);
}

// The bytes the page's "Save DATA.BLS" link gives.
export async function savedTable(page, scratch) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const file = join(scratch, "saved-DATA.BLS");
  await download.saveAs(file);
  return readFileSync(file);
}

// The falling piece: the leftmost column of the well's top rows with a coloured cell (the well
// is drawn in cells of 14 pixels, every 15, from (57, 450) for row 0 up); 9 when there is none.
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
