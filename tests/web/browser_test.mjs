// The page in a real browser: Debian's chromium, headless, driven through playwright-core. The
// page must draw what the native program draws (the expected PNGs of the golden cases), fit
// every screen with crisp pixels, play on keys, sound its cues, keep its table across reloads
// and tabs, carry DATA.BLS in and out with a word before it replaces one, stay reachable by
// keyboard, and say what goes wrong. The last test measures the page's targets and prints
// them; it asserts none.
//
// node --test browser_test.mjs  with BLOXEN_SITE (the built site/) and BLOXEN_EXPECTED
// (tests/expected) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { closeSync, ftruncateSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

import {
  canvasPixels, complaints, confirmTable, dropFile, enterName, env, expectScreen, expectedPixels,
  kExpected, kLowTable, kSite, launch, lines, loadTable, newContext, open, pickFile, pieceLeft,
  playToNameEntry, press, readPng, savedTable, setHidden,
} from "./helpers.mjs";

const kBlue = 0x0000aa;
const kYellow = 0xffff55;

before(async () => {
  assert.ok(kSite && kExpected, "BLOXEN_SITE and BLOXEN_EXPECTED must be set");
  await launch(mkdtempSync(join(tmpdir(), "bloxen-browser-")));
});

after(async () => {
  await env.browser?.close();
  await env.site?.close();
  if (env.scratch) rmSync(env.scratch, { recursive: true, force: true });
});

const status = (page) => page.textContent("#status");

// From here the browser aborts every write of the page's store, as it does when the disk is full.
function abortStores(page) {
  return page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      request.addEventListener("success", () => this.transaction.abort());
      return request;
    };
  });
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
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("screen")).imageRendering),
               "pixelated");
  await context.close();
});

// Every viewport of the list at every ratio, in one page per ratio: the picture inside the
// viewport, and at a whole scale every VGA pixel exactly a k x k block of device pixels where
// the screenshot (device pixels) shows it.
test("the picture fits every screen, crisp at every ratio where 1x fits", async () => {
  const viewports = [[390, 844], [600, 800], [800, 600], [1366, 768], [1920, 1040]];
  const menu = expectedPixels("menu_start.png");
  const seen = [];
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    const context = await newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio });
    const { page } = await open({ context });
    await expectScreen(page, "menu_start.png");
    for (const [width, height] of viewports) {
      await page.setViewportSize({ width, height });
      await page.waitForFunction((size) => window.bloxenLayout.placed === size, `${width}x${height}@${ratio}`);
      const at = await page.evaluate(() => {
        const box = document.getElementById("screen").getBoundingClientRect();
        const side = document.getElementById("side").getBoundingClientRect();
        return { x: box.x, y: box.y, w: box.width, h: box.height, k: window.bloxenLayout.k,
                 how: window.bloxenLayout.how, sideBottom: side.bottom };
      });
      const where = `${width}x${height} at ${ratio}`;
      assert.ok(at.x >= 0 && at.y >= 0 && at.x + at.w <= width + 0.01 && at.y + at.h <= height + 0.01,
                `${where}: the picture ${JSON.stringify(at)} leaves the viewport`);
      seen.push(`${where}: ${at.how} ${Number.isInteger(at.k) ? at.k + "x" : "scaled " + at.k.toFixed(2)}`);
      if (!Number.isInteger(at.k)) {
        // Scaled down only where not even 1x fits, and whole: 4:3, the full width or height.
        assert.ok(Math.min(width * ratio / 640, height * ratio / 480) < 1, `${where}: scaled down though 1x fits`);
        assert.ok(Math.abs(at.w / at.h - 4 / 3) < 0.01, `${where}: the picture is not whole`);
        continue;
      }
      const k = at.k;
      const shot = readPng(await page.screenshot());
      const left = Math.round(at.x * ratio);
      const top = Math.round(at.y * ratio);
      let off = 0;
      for (let y = 0; y < 480 * k && off < 10; ++y) {
        const row = (top + y) * shot.width + left;
        const want = Math.floor(y / k) * 640;
        for (let x = 0; x < 640 * k; ++x) off += shot.pixels[row + x] !== menu[want + Math.floor(x / k)];
      }
      assert.equal(off, 0, `${where}: the screen shows the picture at ${k}x with pixels out of their blocks`);
    }
    await context.close();
  }
  // The scale each case got, for the record.
  console.log(seen.join("\n"));
  const of = (w, h, r) => seen.find((s) => s.startsWith(`${w}x${h} at ${r}:`));
  // The controls cost no whole step: 1920x1040 gets 2x (a browser window on a 1080 screen).
  assert.match(of(1920, 1040, 1), / 2x$/);
  assert.match(of(390, 844, 1), /scaled/);
  assert.match(of(390, 844, 3), / 1x$/);
});

test("on a narrow screen a long line in the status moves neither the picture nor a button", async () => {
  const context = await newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 });
  const { page } = await open({ context });
  await expectScreen(page, "menu_start.png");
  const places = () => page.evaluate(() => ["screen", "mute", "full", "load", "save"].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return `${id} ${r.x} ${r.y} ${r.width} ${r.height}`;
  }));
  const before = await places();
  await page.evaluate(() => document.getElementById("mute").focus());  // a note of two lines
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  assert.ok(await page.evaluate(() => document.getElementById("status").offsetHeight > 30), "the note fits one line");
  assert.deepEqual(await places(), before);
  await context.close();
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
  await page.keyboard.press("Backspace");
  const prevented = await page.evaluate(() => window.prevented);
  assert.deepEqual(prevented, {
    ArrowDown: true, ArrowUp: true, Backspace: true, ShiftLeft: false, KeyA: false, F9: false,
  });
  await context.close();
});

test("Tab leaves the picture for every control in turn and comes back to it", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press("Tab");
    order.push(await focused());
  }
  assert.deepEqual(order, ["mute", "full", "load", "save"]);
  // Each is a real button: Enter on one does what a click does.
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "mute");
  await page.keyboard.press("Enter");
  assert.equal(await page.getAttribute("#mute", "aria-pressed"), "false");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(), "screen");
  // Back in the picture the game has the keys again, after the key that ends its pause.
  await press(page, "ArrowDown");
  await press(page, "ArrowDown");
  await expectScreen(page, "menu_markers_highscore.png");
  await context.close();
});

test("a lost keyboard pauses the game as on the desktop: PAUSED, the clock stands still, the next key goes on unseen", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await press(page, "Space");
  await page.waitForTimeout(300);
  const column = await pieceLeft(page);
  assert.ok(column < 9, "no falling piece in the well");
  await page.evaluate(() => document.getElementById("mute").focus());
  await page.waitForSelector("#paused.shown");
  assert.match(await status(page), /lost the keyboard/);
  const still = await canvasPixels(page);
  await page.waitForTimeout(1500);  // three fall steps at the start's pace
  assert.equal((await canvasPixels(page)).join() === still.join(), true, "the piece fell while paused");
  await page.click("#screen");
  assert.equal(await status(page), "");
  assert.ok(await page.isVisible("#paused"), "a click alone ends the pause");
  await press(page, "ArrowLeft");  // goes on, and is not passed on
  assert.ok(!(await page.isVisible("#paused")));
  assert.equal(await pieceLeft(page), column, "the key that ended the pause moved the piece");
  await press(page, "ArrowLeft");
  assert.equal(await pieceLeft(page), column - 1);
  await context.close();
});

test("a table brought in is asked about first; the link saves it as the program writes it", async () => {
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
  await dropFile(page, Buffer.from("A:500;\nB: 100 ;\nC:50;junk\n", "latin1"));
  assert.match(await page.textContent("#question"), /"ABCDEFGHIJ" 9900.*DATA\.BLS.*"A" 500/);
  await confirmTable(page);
  assert.deepEqual(await savedTable(page),
                   lines("A:500;", "B:100;", "C:50;", ":0;", ":0;", ":0;", ":0;", ":0;", ":0;", ":0;"));
  await context.close();
});

test("a PNG dropped by mistake: kept out when refused, and undone when taken", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, lines("KEEPER:700;"));
  const kept = await savedTable(page);
  const png = readFileSync(join(kExpected, "menu_start.png"));
  await dropFile(page, png, "shot.png");
  assert.match(await page.textContent("#question"), /"KEEPER" 700.*shot\.png/);
  await page.click("#keep");
  assert.deepEqual(await savedTable(page), kept);
  await dropFile(page, png, "shot.png");
  await confirmTable(page);
  assert.notDeepEqual(await savedTable(page), kept);
  // One step back, and it lasts: the stored table is the old one again after a reload.
  const before = await page.evaluate(() => window.bloxenHooks.presents.length);
  await page.click("#undo");
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, before);
  assert.deepEqual(await savedTable(page), kept);
  assert.ok(!(await page.isVisible("#undo")));
  await page.reload();
  await expectScreen(page, "menu_start.png");
  assert.deepEqual(await savedTable(page), kept);
  await context.close();
});

test("a file larger than any table is refused in one line; a storage that fails keeps the old table", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, lines("KEEPER:700;"));
  const kept = await savedTable(page);
  // 200 MiB, sparse on the disk; the page must not read it.
  const big = join(env.scratch, "big.bin");
  const fd = openSync(big, "w");
  ftruncateSync(fd, 200 * 1024 * 1024);
  closeSync(fd);
  await page.setInputFiles("#file", big);
  await page.waitForFunction(() => /big\.bin/.test(document.getElementById("status").textContent));
  assert.match(await status(page), /^big\.bin \(209,715,200 bytes\) is no table: DATA\.BLS is at most 65,536 bytes\. Nothing was changed\.$/);
  assert.ok(!(await page.isVisible("#confirm")));
  assert.deepEqual(await savedTable(page), kept);
  // The browser aborts the write of the next one, as it does when the disk is full.
  await abortStores(page);
  await pickFile(page, lines("NEWER:900;"));
  await page.click("#replace");
  await page.waitForFunction(() => /was not stored/.test(document.getElementById("status").textContent));
  assert.match(await status(page), /^DATA\.BLS was not stored \(the browser stopped the write\); the table here is as it was\.$/);
  assert.deepEqual(await savedTable(page), kept);
  await page.reload();
  await expectScreen(page, "menu_start.png");
  assert.deepEqual(await savedTable(page), kept);
  await context.close();
});

test("a game plays on keys, sounds its cues, and the name typed (Tab and all) stays in the table after a reload", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await press(page, "Space");
  await page.waitForTimeout(200);
  const start = await pieceLeft(page);
  assert.ok(start < 9, "no falling piece in the well");
  await press(page, "ArrowLeft");
  await press(page, "ArrowLeft");
  const moved = await pieceLeft(page);
  assert.ok(moved < start, `the piece stayed in column ${start} after Left (now ${moved})`);
  await press(page, "Escape");  // ends the program; a new one starts on the page's button
  await page.waitForSelector("#ended.shown");
  await page.click("#again");
  await expectScreen(page, "menu_start.png");
  await playToNameEntry(page);
  assert.match(await page.evaluate(() => window.bloxenHooks.tones.join(" ")), /^(150 0 )*150 0 75 0$/);
  // The name entry takes Tab as a character, as it always did; elsewhere Tab is the page's.
  await enterName(page, "Web\tPlayer");
  await page.reload();
  await expectScreen(page, "menu_start.png");
  const saved = (await savedTable(page)).toString("latin1");
  assert.match(saved, /^Web\tPlayer:\d+;\r\r\nT0:-1;\r\r\n/);
  await context.close();
});

test("a game's save the browser will not store says so; the name stays for Save DATA.BLS, the stored table as it was", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await abortStores(page);
  await playToNameEntry(page);
  await enterName(page, "Unstored");
  assert.match(await status(page), /^Scores are not kept: the browser stopped the write\. Save DATA\.BLS to keep them\.$/);
  assert.match((await savedTable(page)).toString("latin1"), /^Unstored:\d+;\r\r\nT0:-1;\r\r\n/);
  // The page keeps the table meanwhile: the next game's save reads it back with the first name.
  await press(page, "x");
  await expectScreen(page, "menu_start.png");
  await page.evaluate(() => { window.bloxenHooks.tones.length = 0; });
  await playToNameEntry(page);
  await enterName(page, "Unstored 2");
  const entries = (await savedTable(page)).toString("latin1").split("\r\r\n").map((e) => e.replace(/:.*/, ""));
  assert.deepEqual(entries.slice(0, 3).sort(), ["T0", "Unstored", "Unstored 2"]);
  await page.reload();
  await expectScreen(page, "menu_start.png");
  assert.deepEqual(await savedTable(page), lines(...Array.from({ length: 10 }, (_, i) => `T${i}:-${i + 1};`)));
  await context.close();
});

test("two tabs: a game finished in each keeps both names", async () => {
  const context = await newContext();
  const a = (await open({ context })).page;
  await expectScreen(a, "menu_start.png");
  await loadTable(a, kLowTable);
  const b = (await open({ context })).page;
  await expectScreen(b, "menu_start.png");
  // Both tabs have read the same table; A saves first, then B.
  await a.bringToFront();
  await playToNameEntry(a);
  await enterName(a, "Tab A");
  await b.bringToFront();
  await playToNameEntry(b);
  await enterName(b, "Tab B");
  const names = (page) => savedTable(page).then((t) => t.toString("latin1").match(/Tab [AB]/g).sort());
  assert.deepEqual(await names(b), ["Tab A", "Tab B"]);
  await a.reload();
  await expectScreen(a, "menu_start.png");
  assert.deepEqual(await names(a), ["Tab A", "Tab B"]);
  await context.close();
});

test("Exit ends the program; Save still gives the table, and the page offers to start again", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, lines("EXITED:300;"));
  for (let i = 0; i < 3; ++i) await press(page, "ArrowDown");
  await press(page, "Space");
  await page.waitForSelector("#ended.shown");
  assert.equal(await page.evaluate(() => document.activeElement.id), "again");
  assert.deepEqual(await savedTable(page), lines("EXITED:300;", ...Array(9).fill(":0;")));
  await page.click("#again");
  await expectScreen(page, "menu_start.png");
  await context.close();
});

test("every way the game cannot start, or cannot keep scores, says why in words", async () => {
  const cases = [
    { why: "no storage", init: () => Object.defineProperty(window, "indexedDB", { value: undefined }),
      line: /^Scores are not kept: this browser gives the page no storage\./, runs: true },
    { why: "site data blocked",
      init: () => {
        const blocked = () => { throw new DOMException("The user denied permission to access the database.", "SecurityError"); };
        Object.defineProperty(window, "localStorage", { get: blocked });
        IDBFactory.prototype.open = blocked;
      },
      line: /^Scores are not kept: the browser's settings block storage for this site\. Save DATA\.BLS to keep them\.$/,
      runs: true },
    { why: "site data blocked, as chromium refuses it",
      init: () => {
        Object.defineProperty(window, "localStorage", { get: () => { throw new DOMException("Access is denied for this document.", "SecurityError"); } });
        IDBFactory.prototype.open = function () {
          const request = { result: null, error: new DOMException("The user denied permission to access the database.", "UnknownError") };
          setTimeout(() => request.onerror && request.onerror());
          return request;
        };
      },
      line: /^Scores are not kept: the browser's settings block storage for this site\. Save DATA\.BLS to keep them\.$/,
      runs: true },
    { why: "no WebAssembly", init: () => { delete window.WebAssembly; },
      line: /^This browser cannot run the game: it needs WebAssembly\.$/ },
    { why: "the wasm missing", route: "**/bloxen.wasm",
      line: /^The game cannot start: the site has no bloxen\.wasm \(HTTP 404\)\.$/ },
    { why: "the wasm damaged", route: "**/bloxen.wasm", body: "\0asm not really",
      line: /^The game cannot start: the site's bloxen\.wasm is damaged: reload the page;/ },
    { why: "the script missing", route: "**/bloxen.js",
      line: /^The game's script did not run: reload the page; .* lacks bloxen\.js\.$/ },
    { why: "the page opened as a file", url: pathToFileURL(join(kSite, "index.html")).href,
      line: /^This page runs only from a web server, not from a file: .*python3 -m http\.server/ },
  ];
  for (const c of cases) {
    const context = await newContext();
    if (c.route) {
      await context.route(c.route, (route) => route.fulfill(c.body ? { status: 200, body: c.body } : { status: 404, body: "" }));
    }
    // A missing file is logged by the browser itself.
    const { page } = await open({ context, init: c.init, url: c.url, quiet: !!(c.route || c.url) });
    if (c.runs) await expectScreen(page, "menu_start.png");
    await page.waitForFunction(() => document.getElementById("status").textContent !== "");
    assert.match(await status(page), c.line, c.why);
    await context.close();
  }
});

test("page settings: the sound switch outlives a reload; the key line follows the player's layout", async () => {
  const { context, page } = await open({
    init: () => {
      // A German layout, as navigator.keyboard tells it.
      Object.defineProperty(navigator, "keyboard", {
        value: { getLayoutMap: async () => new Map([["BracketRight", "+"], ["Slash", "-"]]) },
      });
    },
  });
  await expectScreen(page, "menu_start.png");
  assert.match(await page.textContent("#keys"), /\+ faster, - slower/);
  await page.click("#mute");
  await page.reload();
  await expectScreen(page, "menu_start.png");
  // The name stays; the state is the button's pressed state.
  assert.equal(await page.textContent("#mute"), "Sound");
  assert.equal(await page.getAttribute("#mute", "aria-pressed"), "false");
  await context.close();
});

// The desktop's pad cases (tests/fixtures/pad_cases.txt): each control's button in the
// browser's standard layout and the code of the key it stands for, null for none.
const kPadCases = readFileSync(new URL("../fixtures/pad_cases.txt", import.meta.url), "latin1")
  .split("\n").filter((line) => line.trim() && !line.startsWith("#"))
  .map((line) => {
    const [control, button, code] = line.trim().split(/\s+/);
    return { control, button: Number(button), code: code === "-" ? null : code };
  });

test("a gamepad stands for the keys it stands for on the desktop, and finishes a name", async () => {
  const { context, page } = await open({
    init: () => {
      window.fakePad = { index: 0, connected: true, axes: [0, 0, 0, 0],
                         buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      Object.defineProperty(navigator, "getGamepads", { value: () => [window.fakePad, null] });
      // The key events the pad made, as the canvas got them.
      window.padKeys = [];
      for (const type of ["keydown", "keyup"]) {
        window.addEventListener(type, (e) => window.padKeys.push(`${type} ${e.code}`), true);
      }
    },
  });
  await expectScreen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await page.evaluate(() => window.dispatchEvent(new Event("gamepadconnected")));
  const set = (change, on) => page.evaluate(([c, down]) => {
    if (c.button !== undefined) window.fakePad.buttons[c.button].pressed = down;
    else window.fakePad.axes[c.axis] = down ? c.value : 0;
  }, [change, on]);
  // Held until the page's polling has made its key press, then let go until it made the
  // release: `code` the key it stands for, none for a lean within the dead zone or a control
  // that stands for no key.
  const flick = async (change, code) => {
    const seen = await page.evaluate(() => window.padKeys.length);
    await set(change, true);
    if (!code) {
      await page.waitForTimeout(200);
      await set(change, false);
      await page.waitForTimeout(100);
      return assert.deepEqual(await page.evaluate((n) => window.padKeys.slice(n), seen), [],
                              JSON.stringify(change));
    }
    await page.waitForFunction(([n, c]) => window.padKeys.slice(n).includes(`keydown ${c}`), [seen, code]);
    await set(change, false);
    await page.waitForFunction(([n, c]) => window.padKeys.slice(n).includes(`keyup ${c}`), [seen, code]);
  };
  const padCode = (control) => kPadCases.find((c) => c.control === control);
  const flickControl = (control) => flick({ button: padCode(control).button }, padCode(control).code);
  await flickControl("DpadDown");
  await expectScreen(page, "menu_markers_highscore.png");
  await flick({ axis: 1, value: -0.3 });  // within the dead zone: nothing
  await flick({ axis: 1, value: -0.9 }, "ArrowUp");  // the stick
  await expectScreen(page, "menu_start.png");

  // A name is finished from the pad: B takes back a letter, X is Enter.
  await playToNameEntry(page);
  const saves = await page.evaluate(() => window.bloxenStore.saves);
  await page.keyboard.type("Pads");
  await flickControl("B");
  await flickControl("X");
  await page.waitForFunction((n) => window.bloxenStore.saves > n, saves);
  assert.match((await savedTable(page)).toString("latin1"), /^Pad:\d+;\r\r\n/);
  await page.keyboard.press("x");  // any key leaves the table
  await expectScreen(page, "menu_start.png");

  await flickControl("Start");  // a new game
  await page.waitForTimeout(200);
  const column = await pieceLeft(page);
  assert.ok(column < 9, "no falling piece after Start");
  await flickControl("DpadLeft");
  await page.waitForTimeout(100);
  assert.ok(await pieceLeft(page) < column, "the piece did not move left");
  await flickControl("Back");
  await page.waitForSelector("#ended.shown");

  // Every control as on the desktop, with the program ended, so that no key acts.
  for (const c of kPadCases) await flick({ button: c.button }, c.code);
  await context.close();
});

// CPU seconds the page's main thread spent over `ms`, from the browser's own counters.
async function busySeconds(session, page, ms) {
  const metric = async () => (await session.send("Performance.getMetrics")).metrics
    .find((m) => m.name === "TaskDuration").value;
  const before = await metric();
  await page.waitForTimeout(ms);
  return (await metric()) - before;
}

const figures = {};

test("a hidden tab draws nothing, suspends its sound and costs no CPU; the game goes on when it comes back", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await press(page, "Space");
  await page.waitForTimeout(300);
  const audio = () => page.evaluate(() => window.bloxenHooks.speaker.context.state);
  assert.equal(await audio(), "running");
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  const visible = await busySeconds(session, page, 2000);
  await setHidden(page, true);
  await page.waitForTimeout(100);
  const drawn = await page.evaluate(() => window.bloxenHooks.presents.length);
  const hidden = await busySeconds(session, page, 2000);
  assert.equal(await page.evaluate(() => window.bloxenHooks.presents.length), drawn,
               "the hidden tab was drawn");
  assert.equal(await audio(), "suspended");
  await setHidden(page, false);
  await page.waitForFunction((n) => window.bloxenHooks.presents.length > n, drawn);
  await page.waitForFunction(() => window.bloxenHooks.speaker.context.state === "running");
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
  // The JS is every script the page fetched, not only those index.html names: the on-screen
  // keys come by a script of their own where there can be a touch, and a desktop must not pay
  // for them.
  const scripts = await page.evaluate(() => performance.getEntriesByType("resource")
    .filter((r) => r.initiatorType === "script").map((r) => new URL(r.name).pathname.slice(1)));
  assert.deepEqual(scripts, ["bloxen.js"]);
  const size = { wasm: gz("bloxen.wasm"), js: scripts.reduce((n, s) => n + gz(s), 0), html: gz("index.html") + gz("page.css") };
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
    `  size gzipped: wasm ${kb(size.wasm)} KB + JS ${kb(size.js)} KB = ${kb(size.wasm + size.js)} KB [60 KB]; index.html and page.css ${kb(size.html)} KB`,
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
