// The page on a phone, in Debian's chromium with a phone's touch screen (390x844 CSS pixels at
// three device pixels each, upright and on its side): a game played on the on-screen keys, a
// name typed through the text input, the held key's repeat, several fingers at once; the page
// kept for playing offline, a new version taken whole at the player's word; the manifest a
// browser installs from.
// The last test prints the page's figures; it asserts none.
//
// node --test touch_test.mjs  with BLOXEN_SITE (the built site/) and BLOXEN_EXPECTED
// (tests/expected) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

import {
  canvasPixels, complaints, differing, env, expectedPixels, expectScreen as screen, kLandscape,
  kLowTable, kPortrait, kSite, launch, loadTable, open as openPage, phoneContext, pickFile, pieceLeft,
  playToNameEntry, readPng, savedTable,
} from "./helpers.mjs";
import { serve } from "./serve.mjs";

const kChromium = process.env.BLOXEN_CHROMIUM || "/usr/bin/chromium";
let scratch;

before(async () => {
  assert.ok(kSite && process.env.BLOXEN_EXPECTED, "BLOXEN_SITE and BLOXEN_EXPECTED must be set");
  scratch = mkdtempSync(join(tmpdir(), "bloxen-touch-"));
  await launch(scratch);
});

after(async () => {
  await env.browser?.close();
  await env.site?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});


async function open(context, url) {
  return (await openPage({ context, url })).page;
}

const presents = (page) => page.evaluate(() => window.bloxenHooks.presents.length);

// The middle of the on-screen key that gives DOM code `code`.
async function keyAt(page, code) {
  const box = await page.locator(`[data-code="${code}"]`).boundingBox();
  assert.ok(box, `no on-screen key ${code}`);
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// Taps an on-screen key (or the picture, code null) and waits until the game has drawn what
// it did.
async function tap(page, code) {
  const before = await presents(page);
  const [x, y] = code ? await keyAt(page, code) : await centre(page, "#screen");
  await page.touchscreen.tap(x, y);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, before, { timeout: 3000 })
    .catch(() => {});  // a key may change nothing on the screen
}

async function centre(page, selector) {
  const box = await page.locator(selector).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// Fingers on the screen, through the browser's own touch input: a touchStart puts down the
// fingers of `points` (with those already down), a touchEnd lifts the ones given, or all.
async function fingers(session, type, points) {
  await session.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map(([id, [x, y]]) => ({ id, x, y, radiusX: 5, radiusY: 5 })),
  });
}

function rect(box) {
  return { left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height };
}

function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

test("the keys sit beside or below the picture, upright and on its side; a key press hides them, a touch brings them back", async () => {
  for (const [name, viewport] of [["portrait", kPortrait], ["landscape", kLandscape]]) {
    const context = await phoneContext(viewport);
    const page = await open(context);
    await screen(page, "menu_start.png");
    await page.screenshot({ path: join(scratch, `${name}.png`) });
    const layout = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      return {
        touch: document.body.classList.contains("touch"),
        picture: box(document.getElementById("screen")),
        keys: Array.from(document.querySelectorAll("[data-code]"), (e) => ({ code: e.dataset.code, ...box(e) })),
        scrolls: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
      };
    });
    assert.ok(layout.touch, `${name}: no on-screen keys on a touch screen`);
    assert.ok(!layout.scrolls, `${name}: the page scrolls`);
    assert.equal(layout.keys.length, 8);
    const picture = rect({ x: layout.picture.x, y: layout.picture.y, width: layout.picture.width, height: layout.picture.height });
    for (const key of layout.keys) {
      const r = rect(key);
      assert.ok(key.width >= 44 && key.height >= 44, `${name}: ${key.code} is ${key.width}x${key.height}`);
      assert.ok(r.left >= 0 && r.top >= 0 && r.right <= viewport.width && r.bottom <= viewport.height,
                `${name}: ${key.code} leaves the screen`);
      assert.ok(!overlap(r, picture), `${name}: ${key.code} lies over the picture`);
    }
    if (name === "portrait") {
      // No whole multiple above one fits the width: the picture takes all of it.
      assert.equal(Math.round(layout.picture.width), viewport.width);
      assert.ok(layout.keys.every((k) => k.y >= picture.bottom), "a key beside the upright picture");
    } else {
      // Twice 640x480 device pixels fit between the keys.
      assert.equal(await page.evaluate(() => window.bloxenLayout.k), 2);
      assert.ok(layout.keys.every((k) => k.x + k.width <= picture.left || k.x >= picture.right),
                "a key above or below the picture on its side");
    }
    // The keyboard: its keys play and the on-screen ones go; a touch brings them back.
    await page.keyboard.press("ArrowDown");
    await screen(page, "menu_markers_highscore.png");
    assert.ok(!(await page.evaluate(() => document.body.classList.contains("touch"))), "the keys stay after a key press");
    await tap(page, null);
    assert.ok(await page.evaluate(() => document.body.classList.contains("touch")), "no keys after a touch");
    // A question of the page's (a table offered) stays on the screen: the controls scroll to
    // it in the room the picture leaves.
    await pickFile(page, kLowTable);
    await page.waitForSelector("#confirm:not([hidden])");
    await page.waitForTimeout(100);
    const answer = rect(await page.locator("#replace").boundingBox());
    assert.ok(answer.bottom <= viewport.height + 0.5 && !overlap(answer, picture), `${name}: the question is off the screen`);
    await page.touchscreen.tap(...(await centre(page, "#keep")));
    await context.close();
  }
});

// The picture's size and place follow from the window and the device's kind alone: whatever
// the controls show or a key puts away, the canvas keeps its box and its whole scale.
test("the picture keeps its size and crispness whatever the controls show, on a phone on its side and a touch laptop", async () => {
  const picture = (page) => page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return `${r.x},${r.y} ${r.width}x${r.height} at ${window.bloxenLayout.k}x`;
  });
  const touchLaptop = () => env.browser.newContext({ viewport: { width: 1366, height: 768 }, hasTouch: true,
                                                      acceptDownloads: true });
  // [the device, what it did, the scale it keeps]
  const cases = [
    [() => phoneContext(kLandscape), "Sound switched off and on", 2, async (page, same) => {
      for (const state of ["off", "on"]) {
        await page.touchscreen.tap(...(await centre(page, "#mute")));
        await page.waitForTimeout(100);
        await same(`Sound ${state}`);
      }
    }],
    [() => phoneContext(kLandscape), "a Load, its note and Undo", 2, async (page, same) => {
      await loadTable(page, kLowTable);
      await page.waitForSelector("#undo:not([hidden])");
      assert.match(await page.textContent("#status"), /is the table now/);
      await same("the note shown");
      // The note goes after a while; Undo stays.
      await page.waitForFunction(() => document.getElementById("status").textContent === "", null, { timeout: 10000 });
      assert.ok(await page.isVisible("#undo"));
    }],
    [() => phoneContext(kLandscape), "the name entry, its input shown", 2, async (page) => {
      await loadTable(page, kLowTable);
      await playToNameEntry(page);
      await tap(page, null);
      await page.waitForFunction(() => document.body.classList.contains("typing"));
      await page.waitForTimeout(100);
      const input = rect(await page.locator("#name").boundingBox());
      assert.ok(input.bottom <= kLandscape.height, "the name's input is off the screen");
    }],
    [touchLaptop, "its first key", 1, async (page) => {
      assert.ok(await page.evaluate(() => document.body.classList.contains("touch")), "no on-screen keys");
      await page.keyboard.press("ArrowDown");
      await screen(page, "menu_markers_highscore.png");
      assert.ok(!(await page.evaluate(() => document.body.classList.contains("touch"))), "the keys stay after a key");
    }],
  ];
  for (const [device, what, k, act] of cases) {
    const context = await device();
    const page = await open(context);
    await screen(page, "menu_start.png");
    const before = await picture(page);
    assert.ok(before.endsWith(` at ${k}x`), `before ${what}: ${before}`);
    const same = async (when) => assert.equal(await picture(page), before, `${what}: ${when}`);
    await act(page, same);
    await page.waitForTimeout(100);
    await same("after");
    await context.close();
  }
});

test("a game plays on the on-screen keys, and the name typed on the phone's keyboard stays in the table after a reload", async () => {
  const context = await phoneContext();
  const page = await open(context);
  await screen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await tap(page, "Space");
  await page.waitForTimeout(200);
  const start = await pieceLeft(page);
  assert.ok(start < 9, "no falling piece in the well");
  await tap(page, "ArrowLeft");
  await tap(page, "ArrowLeft");
  const moved = await pieceLeft(page);
  assert.ok(moved < start, `the piece stayed in column ${start} after Left (now ${moved})`);
  // Drop piece after piece until the well is full and the closing cue sounds.
  const tones = () => page.evaluate(() => window.bloxenHooks.tones.join(" "));
  for (let i = 0; i < 300 && !/150 0 75( 0)?$/.test(await tones()); ++i) {
    await tap(page, "ArrowDown");
    await page.waitForTimeout(150);
  }
  await page.waitForFunction(() => window.bloxenHooks.tones.join(" ").endsWith("150 0 75 0"));
  // A tap on the picture leaves the game-over screen, unless a fall step ended the game
  // between two taps and the last one did; then the name entry is up with its input.
  const typing = () => page.evaluate(() => document.body.classList.contains("typing"));
  await page.waitForTimeout(300);
  if (!(await typing())) await tap(page, null);
  await page.waitForFunction(() => document.body.classList.contains("typing"));
  const title = expectedPixels("hs_game_name.png").subarray(0, 640 * 150);
  assert.equal(differing((await canvasPixels(page)).subarray(0, 640 * 150), title), 0, "the name entry is not up");
  const input = page.locator("#name");
  assert.ok(await input.isVisible());
  assert.equal(await page.evaluate(() => document.activeElement.id), "name");
  // A tap on the picture keeps the phone's keyboard: the click after it must not hand the
  // canvas the focus.
  await page.touchscreen.tap(...(await centre(page, "#screen")));
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => document.activeElement.id), "name", "a tap on the picture took the keyboard away");
  // As a phone's keyboard types: whole words at once, a Backspace, a letter code page 437 has.
  const saves = await page.evaluate(() => window.bloxenStore.saves);
  await page.keyboard.insertText("Thumbx");
  await page.keyboard.press("Backspace");
  await page.keyboard.insertText(" \u00dc");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !document.body.classList.contains("typing"));
  assert.ok(!(await input.isVisible()), "the input stays after Enter");
  assert.notEqual(await page.evaluate(() => document.activeElement.id), "name");
  await page.waitForFunction((n) => window.bloxenStore.saves > n, saves);
  await page.reload();
  await screen(page, "menu_start.png");
  const saved = (await savedTable(page)).toString("latin1");
  assert.match(saved, /^Thumb \x9a:\d+;\r\r\nT0:-1;\r\r\n/);
  await context.close();
});

test("a held key repeats at the PC's pace; a second finger presses while the first holds; Escape needs a long press", async () => {
  const context = await phoneContext(kLandscape);
  const page = await open(context);
  const session = await context.newCDPSession(page);
  await screen(page, "menu_start.png");
  await page.evaluate(() => {
    window.bloxenHooks.keys = [];
    document.getElementById("screen").addEventListener("keydown", (e) => window.bloxenHooks.keys.push(`down ${e.code}`));
    document.getElementById("screen").addEventListener("keyup", (e) => window.bloxenHooks.keys.push(`up ${e.code}`));
  });
  // Held Down walks the selection from New Game to Exit: the press at once, the repeat after
  // about half a second and then about 11 a second.
  const down = await keyAt(page, "ArrowDown");
  const drawnBefore = await presents(page);
  const pressed = await page.evaluate(() => performance.now());
  await fingers(session, "touchStart", [[1, down]]);
  await page.waitForTimeout(1000);
  await fingers(session, "touchEnd", []);
  await screen(page, "menu_markers_exit.png");
  // A keystroke's drawing may take several copies to the canvas, all at once.
  const drawn = await page.evaluate(([n, t]) => window.bloxenHooks.presents.slice(n).map((p) => p - t),
                                      [drawnBefore, pressed]);
  const changes = drawn.filter((t, i) => i === 0 || t - drawn[i - 1] > 30);
  assert.ok(changes.length >= 2, `only ${changes.length} drawings while Down was held`);
  assert.ok(changes[1] - changes[0] >= 450, `the first repeat came ${changes[1] - changes[0]} ms after the press`);
  assert.ok(changes.at(-1) - changes[0] <= 900, `the repeats came only after ${changes.at(-1) - changes[0]} ms`);
  // Released, it gives no more: one Up is one step.
  await tap(page, "ArrowUp");
  await screen(page, "menu_markers_credits_again.png");
  await tap(page, "ArrowUp");
  await tap(page, "ArrowUp");
  // In a game: Left held while another finger taps Turn.
  await tap(page, "Space");
  await page.waitForTimeout(300);
  const left = await keyAt(page, "ArrowLeft");
  const turn = await keyAt(page, "ArrowUp");
  await page.evaluate(() => { window.bloxenHooks.keys = []; });
  await fingers(session, "touchStart", [[1, left]]);
  await page.waitForTimeout(100);
  const beforeTurn = await canvasPixels(page);
  await fingers(session, "touchStart", [[1, left], [2, turn]]);
  await fingers(session, "touchEnd", [[2, turn]]);
  await page.waitForTimeout(100);
  const afterTurn = await canvasPixels(page);
  await fingers(session, "touchEnd", []);
  assert.deepEqual(await page.evaluate(() => window.bloxenHooks.keys),
                   ["down ArrowLeft", "down ArrowUp", "up ArrowUp", "up ArrowLeft"]);
  assert.ok(differing(afterTurn, beforeTurn) > 0, "the turn changed nothing");
  // Escape ends the program: a short touch does not, a long press does.
  const esc = await keyAt(page, "Escape");
  await fingers(session, "touchStart", [[1, esc]]);
  await page.waitForTimeout(200);
  await fingers(session, "touchEnd", []);
  await page.waitForTimeout(600);
  assert.ok(!(await page.isVisible("#ended.shown")), "a short touch on Esc ended the program");
  await fingers(session, "touchStart", [[1, esc]]);
  await page.waitForSelector("#ended.shown", { timeout: 3000 });
  await fingers(session, "touchEnd", []);
  await context.close();
});

const sha = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

test("once visited the page plays offline with its scores; a new version is taken whole at the player's word, never half of one", async () => {
  // A copy of the site, to publish a new version into.
  const root = join(scratch, "site");
  cpSync(kSite, root, { recursive: true });
  const copy = await serve(root);
  const context = await phoneContext();
  let page = await open(context, copy.url);
  await screen(page, "menu_start.png");
  await loadTable(page, Buffer.from("Kept:700;\n", "latin1"));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload();
  await screen(page, "menu_start.png");
  assert.match((await savedTable(page)).toString("latin1"), /^Kept:700;\r\r\n/);
  await tap(page, "Space");
  await page.waitForTimeout(300);
  assert.ok((await pieceLeft(page)) < 9, "no game offline");
  await context.setOffline(false);

  // A new version: another page and its worker. Published half (the worker first), it is
  // refused; published whole, it comes on the load after the one that found it.
  const title = (p) => p.evaluate(() => document.title);
  const caches = (p) => p.evaluate(() => window.caches.keys());
  const before = await caches(page);
  const html = Buffer.from(readFileSync(join(root, "index.html"), "latin1")
    .replace("<title>BLOXEN X</title>", "<title>BLOXEN X 2</title>"), "latin1");
  const oldWorker = readFileSync(join(root, "sw.js"), "latin1");
  const oldVersion = oldWorker.match(/"bloxen-([0-9a-f]{16})"/)[1];
  const newCache = "bloxen-0123456789abcdef";
  const worker = oldWorker.replace(sha(readFileSync(join(root, "index.html"))), sha(html))
    .replaceAll(oldVersion, newCache.slice(7));
  writeFileSync(join(root, "sw.js"), worker);
  await page.reload();
  await screen(page, "menu_start.png");
  // The new worker's install, and its refusal, over before the caches are looked at.
  const refused = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const worker = registration.installing || await new Promise((found) => {
      registration.addEventListener("updatefound", () => found(registration.installing));
      registration.update().catch(() => {});
    });
    const over = () => worker.state === "redundant" || worker.state === "activated";
    await new Promise((done) => over() ? done() : worker.addEventListener("statechange", () => over() && done()));
    return worker.state;
  });
  assert.equal(refused, "redundant");
  await page.reload();
  await screen(page, "menu_start.png");
  assert.equal(await title(page), "BLOXEN X");
  assert.deepEqual(await caches(page), before, "half a version was taken");
  writeFileSync(join(root, "index.html"), html);
  await page.reload();
  assert.equal(await title(page), "BLOXEN X", "the new page came before its worker");
  // Complete, it waits for the player's word: the page offers it between games, and takes it
  // at the button; the cache of the old version goes then.
  await page.waitForSelector("#update:not([hidden])");
  await Promise.all([page.waitForEvent("load"), page.touchscreen.tap(...(await centre(page, "#reload")))]);
  assert.equal(await title(page), "BLOXEN X 2");
  await screen(page, "menu_start.png");
  assert.deepEqual(await caches(page), [newCache]);
  await context.setOffline(true);
  await page.reload();
  assert.equal(await title(page), "BLOXEN X 2");
  await screen(page, "menu_start.png");
  await context.close();
  await copy.close();
});

test("a phone whose on-screen keys do not come says so, and the game starts for a keyboard", async () => {
  const context = await phoneContext();
  await context.route("**/touch.js", (route) => route.fulfill({ status: 404, body: "" }));
  // The missing file is logged by the browser itself.
  const { page } = await openPage({ context, quiet: true });
  await screen(page, "menu_start.png");
  assert.equal(await page.textContent("#status"),
               "The on-screen keys did not load: reload the page to have them.");
  assert.equal(await page.locator("[data-code]").count(), 0);
  await page.keyboard.press("ArrowDown");
  await screen(page, "menu_markers_highscore.png");
  await context.close();
});

test("the manifest offers installing: the browser finds nothing missing", async () => {
  // A profile of its own: the browser offers no installing in a private window.
  const context = await chromium.launchPersistentContext(join(scratch, "profile"), {
    executablePath: kChromium, args: ["--headless", "--disable-gpu", "--no-first-run"],
    viewport: kPortrait, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  // The site in a folder of the host's, as one of two sites on it.
  const host = join(scratch, "host");
  cpSync(kSite, join(host, "game"), { recursive: true });
  const server = await serve(host);
  const page = await open(context, server.url + "game/");
  await screen(page, "menu_start.png");
  await page.evaluate(() => navigator.serviceWorker.ready);
  const session = await context.newCDPSession(page);
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  // The app is the site's own: named by its path, not the host's.
  assert.equal((await session.send("Page.getAppId")).appId, server.url + "game/");
  const manifest = JSON.parse(readFileSync(join(kSite, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.name, "BLOXEN X");
  assert.ok(["fullscreen", "standalone"].includes(manifest.display));
  assert.ok(["landscape", "any"].includes(manifest.orientation));
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  // The icons are the program's own, at the sizes they say.
  for (const icon of manifest.icons) {
    const png = readPng(join(kSite, icon.src));
    assert.equal(`${png.width}x${png.height}`, icon.sizes);
    assert.equal(png.pixels[png.width * 2 + 2] >>> 0, 0x0000aa, `${icon.src} lacks the menu's blue`);
    // A maskable one is whole inside the middle circle (of 4/5 of its side) any mask leaves.
    if (icon.purpose !== "maskable") continue;
    const middle = png.width / 2;
    let cut = 0;
    for (let y = 0; y < png.height; ++y) {
      for (let x = 0; x < png.width; ++x) {
        const outside = Math.hypot(x + 0.5 - middle, y + 0.5 - middle) > 0.4 * png.width;
        cut += outside && (png.pixels[y * png.width + x] >>> 0) !== 0x0000aa;
      }
    }
    assert.equal(cut, 0, `${icon.src}: ${cut} pixels of the cells outside the circle`);
  }
  assert.deepEqual(manifest.icons.filter((i) => i.purpose === "maskable").map((i) => i.sizes), ["192x192", "512x512"]);
  await context.close();
  await server.close();
});

test("figures: size with the service worker, first frame, touch to canvas", async () => {
  const context = await phoneContext();
  const page = await open(context);
  await screen(page, "menu_start.png");
  const gz = (name) => gzipSync(readFileSync(join(kSite, name)), { level: 9 }).length;
  // touch.js: the on-screen keys, fetched by a phone alone.
  const files = ["bloxen.wasm", "bloxen.js", "touch.js", "sw.js", "index.html", "page.css"];
  const sizes = Object.fromEntries(files.map((f) => [f, gz(f)]));
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  const start = await page.evaluate(() => {
    const nav = performance.getEntriesByType("navigation")[0];
    return { load: nav.loadEventStart, first: window.bloxenHooks.presents[0] };
  });
  // Touch to canvas: from the touch event's time stamp to the first drawing after it, and the
  // page's own share of it, from when it got the event; Down and Up in turn, so every touch
  // moves the selection, at a brisk player's pace.
  await page.evaluate(() => {
    window.bloxenHooks.touches = [];
    window.addEventListener("pointerdown", (e) => window.bloxenHooks.touches.push([e.timeStamp, performance.now()]),
                            true);
  });
  for (let i = 0; i < 200; ++i) {
    await tap(page, i % 2 ? "ArrowUp" : "ArrowDown");
    await page.waitForTimeout(50);
  }
  const [latencies, shares] = await page.evaluate(() => {
    const { touches, presents } = window.bloxenHooks;
    const after = (t) => presents.find((p) => p >= t);
    const sorted = (a) => a.sort((x, y) => x - y);
    return [sorted(touches.map(([t]) => after(t) - t)), sorted(touches.map(([, got]) => after(got) - got))];
  });
  const p = (q, a = latencies) => a[Math.min(a.length - 1, Math.floor(q * a.length))];
  await context.close();
  const kb = (n) => (n / 1024).toFixed(1);
  const ms = (n) => n.toFixed(1);
  console.log([
    "Phone figures (targets in brackets):",
    `  size gzipped: ${files.map((f) => `${f} ${kb(sizes[f])}`).join(", ")} = ${kb(total)} KB [64 KB]`,
    `  first menu frame: ${ms(start.first - start.load)} ms after the load event [100 ms]`,
    `  touch to canvas over ${latencies.length} touches: median ${ms(p(0.5))} ms, p99 ${ms(p(0.99))} ms, max ${ms(latencies.at(-1))} ms [p99 16 ms]`,
    `    of it the page's own, from getting the touch to the drawing: median ${ms(p(0.5, shares))} ms, p99 ${ms(p(0.99, shares))} ms`,
  ].join("\n"));
  assert.equal(latencies.length, 200);
  assert.ok(latencies.every((l) => l >= 0), "a touch came back without its drawing");
});

test("no page logged an error or a warning", () => {
  assert.deepEqual(complaints, []);
});
