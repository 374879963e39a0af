// The page as players meet it in the three engines they use: one table of steps, played in
// the engine BLOXEN_ENGINE names (chromium, firefox or webkit) through its adapter in
// engines/. Each step is a test named with the engine; a step an engine cannot take says why
// in the table. What only one engine can show (the screen at every ratio, CPU and sound of a
// hidden tab, the phone) is browser_test.mjs's and touch_test.mjs's, in chromium.
//
// node --test engines_test.mjs  with BLOXEN_ENGINE, BLOXEN_SITE (the built site/) and
// BLOXEN_EXPECTED (tests/expected) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  canvasPixels, differing, expectedPixels, expectScreen, kExpected, kLowTable, kSite, lines, pieceLeft,
} from "./helpers.mjs";
import { serve } from "./serve.mjs";

const kEngine = process.env.BLOXEN_ENGINE;
const adapter = await import(`./engines/${kEngine}.mjs`);
const missing = adapter.missing();
let engine = null;
let site = null;
let scratch = "";

before(async () => {
  assert.ok(kSite && kExpected, "BLOXEN_SITE and BLOXEN_EXPECTED must be set");
  if (missing) return;
  scratch = mkdtempSync(join(tmpdir(), `bloxen-${kEngine}-`));
  site = await serve(kSite);
  engine = await adapter.launch({ url: site.url, scratch });
});

after(async () => {
  await engine?.close();
  await site?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// --- what the steps do to a page, in any engine ---

// A page in a fresh profile, closed with its profile after the step, whatever became of it
// (WebKitWebDriver takes one session at a time).
const opened = [];
async function open(size) {
  const page = await engine.open(size);
  const close = page.close.bind(page);
  let closed = null;
  page.close = () => (closed ??= close());
  opened.push(page);
  return page;
}

const shown = (page, selector) => page.evaluate((s) => {
  const e = document.querySelector(s);
  return !!e && !e.hidden && getComputedStyle(e).display !== "none";
}, selector);
const status = (page) => page.evaluate(() => document.getElementById("status").textContent);
const focusState = (page) => page.evaluate(() => ({
  focused: document.activeElement.id, paused: document.getElementById("paused").classList.contains("shown"),
}));

// Records every key event the page gets from here on: its code, and whether the browser's
// action was withheld.
const recordKeys = (page) => page.evaluate(() => {
  window.seenKeys = [];
  for (const type of ["keydown", "keyup"]) {
    window.addEventListener(type, (e) => window.seenKeys.push(`${type} ${e.code} ${e.defaultPrevented}`));
  }
});
const seenKeys = (page) => page.evaluate(() => window.seenKeys);

async function upload(page, bytes, name = "DATA.BLS") {
  const file = join(scratch, name);
  writeFileSync(file, bytes);
  await page.upload(file);
}

// Brings a table in through the Load button and answers the page's question: the game starts
// anew on it.
async function loadTable(page, bytes) {
  await upload(page, bytes);
  await page.waitForFunction(() => !document.getElementById("confirm").hidden);
  await replace(page);
}

// Answers "Replace", and waits until the program started anew has drawn its menu: the one
// before drew the same, through the drawing it was given at its start.
async function replace(page) {
  await page.evaluate(() => {
    const draw = window.bloxenLayout.draw;
    window.newDraws = 0;
    window.bloxenLayout.draw = (...args) => {
      ++window.newDraws;
      return draw(...args);
    };
  });
  await page.click("#replace");
  await page.waitForFunction(() => window.newDraws > 0);
  await expectScreen(page, "menu_start.png");
}

const nameEntry = expectedPixels("hs_game_name.png").subarray(0, 640 * 150);
const gameOver = expectedPixels("game_over_end.png");
const showing = async (page, top) => differing((await canvasPixels(page)).subarray(0, top.length), top) === 0;

// From the menu, a game dropped piece after piece until it ends, then the name entry. No key
// goes once the game is over but the one that leaves its screen: a second would be typed.
async function playToNameEntry(page) {
  assert.deepEqual(await focusState(page), { focused: "screen", paused: false });
  await page.press("Space");
  for (let i = 0; i < 300; ++i) {
    if (await showing(page, nameEntry)) return;
    if (await showing(page, gameOver)) break;
    await page.press("ArrowDown");
    await page.waitForTimeout(100);
  }
  // Over: the closing cue, then a key leaves the screen, unless a key sent at the end did.
  for (let i = 0; i < 50 && !(await showing(page, nameEntry)); ++i) await page.waitForTimeout(30);
  if (!(await showing(page, nameEntry))) await page.press("Enter");
  for (let i = 0; i < 100 && !(await showing(page, nameEntry)); ++i) await page.waitForTimeout(30);
  if (!(await showing(page, nameEntry))) {
    await page.screenshot({ path: join(tmpdir(), `bloxen-failed-${kEngine}-name-entry.png`) });
    assert.fail(`no name entry after the game: ${JSON.stringify(await focusState(page))}`);
  }
}

// A page brought to the front again: where going behind the other took its keyboard, it is
// paused, and a key that is not passed on ends that.
async function toFront(page) {
  await page.front();
  await page.waitForTimeout(100);
  if (await shown(page, "#paused")) await page.press("Escape");
  assert.deepEqual(await focusState(page), { focused: "screen", paused: false });
}

// Types the name and waits until its save has reached the browser's storage.
async function enterName(page, name) {
  const saves = await page.evaluate(() => window.bloxenStore.saves);
  await page.type(name);
  await page.press("Enter");
  await page.waitForFunction((n) => window.bloxenStore.saves > n, saves);
}

const savedNames = async (page) => (await page.saved()).toString("latin1").split("\r\r\n")
  .map((line) => line.slice(0, line.indexOf(":")));

// The game's TIMEINT line, top left, where the speed keys write it.
const speedLine = async (page) => Array.from((await canvasPixels(page)).subarray(0, 640 * 16))
  .filter((_, i) => i % 640 < 160).join();

// Where the picture and the controls are, and how they stand.
const places = (page) => page.evaluate(() => {
  const box = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 100) / 100).join(" ");
  };
  return { how: window.bloxenLayout.how, screen: box("screen"), side: box("side"),
           room: `${innerWidth}x${innerHeight}` };
});

// --- the steps ---

const steps = [
  {
    name: "the menu comes up on the canvas pixel for pixel, with the keyboard",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      assert.equal((await focusState(page)).focused, "screen");
    },
  },
  {
    // index.html's line for a script that never ran is taller than the page's own: the
    // controls stand where the settled page puts them, beside or below the picture.
    name: "on first load the controls stand where the settled page places them",
    async run() {
      for (const size of [{ width: 1400, height: 1000 }, { width: 1300, height: 1045 }]) {
        const page = await open(size);
        await expectScreen(page, "menu_start.png");
        const first = await places(page);
        assert.equal(first.room, `${size.width}x${size.height}`);
        await page.evaluate(() => window.bloxenLayout.place());
        assert.deepEqual(first, await places(page));
        // Out of the window only below a picture that takes the whole window's scale.
        const [, top, , height] = first.side.split(" ").map(Number);
        assert.ok(top + height <= size.height + 0.5 || first.how === "under", `the controls ${first.side} leave the page`);
        await page.close();
      }
    },
  },
  {
    name: "the menu keys move the selection; the game's keys and the speed keys keep no browser action",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await recordKeys(page);
      await page.press("ArrowDown");
      await expectScreen(page, "menu_markers_highscore.png");
      for (const key of ["/", "]", "'", "a"]) await page.press(key);
      await page.press("ArrowUp");
      await expectScreen(page, "menu_start.png");
      const downs = (await seenKeys(page)).filter((k) => k.startsWith("keydown"));
      assert.deepEqual(downs, ["keydown ArrowDown true", "keydown Slash true", "keydown BracketRight true",
                               "keydown Quote true", "keydown KeyA false", "keydown ArrowUp true"]);
      assert.deepEqual(await focusState(page), { focused: "screen", paused: false });
    },
  },
  {
    // Firefox's find bar opened on / took the keyboard: the keyup went to it, the game paused.
    name: "a game: arrows move the piece, the speed keys reach the game, and no find bar opens",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await page.press("Space");
      await page.waitForTimeout(200);
      const start = await pieceLeft(page);
      assert.ok(start < 9, "no falling piece in the well");
      await page.press("ArrowLeft");
      await page.press("ArrowLeft");
      const moved = await pieceLeft(page);
      assert.ok(moved < start, `the piece stayed in column ${start} after Left (now ${moved})`);
      await recordKeys(page);
      const speeds = [await speedLine(page)];
      for (const key of ["/", "/", "]"]) {
        await page.press(key);
        speeds.push(await speedLine(page));
      }
      assert.equal(new Set(speeds).size, 3, "the speed keys did not change TIMEINT as the game shows it");
      assert.deepEqual(await seenKeys(page), ["keydown Slash true", "keyup Slash false", "keydown Slash true",
                                              "keyup Slash false", "keydown BracketRight true",
                                              "keyup BracketRight false"]);
      assert.deepEqual(await focusState(page), { focused: "screen", paused: false });
      await page.press("ArrowRight");
      assert.equal(await pieceLeft(page), moved + 1, "Right after the speed keys did not move the piece");
      await page.press("Escape");
      await page.waitForFunction(() => document.getElementById("ended").classList.contains("shown"));
      await page.click("#again");
      await expectScreen(page, "menu_start.png");
    },
  },
  {
    // ' and / opened Firefox's find bar, which took the rest; é, ß and ł come with no key
    // code from the drivers, as from an input method.
    name: "a name with ', / and letters of other layouts is saved and kept after a reload",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await loadTable(page, kLowTable);
      await playToNameEntry(page);
      await enterName(page, "O'Neil/\u00e9\u00df\u0142");
      await page.reload();
      await expectScreen(page, "menu_start.png");
      assert.equal((await savedNames(page))[0], "O'Neil/\x82\xe1l");
    },
  },
  {
    // Firefox's downloads panel took the keyboard after Save, and the game paused.
    name: "Load asks before it replaces the table, Save gives it back, and neither pauses the game",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await upload(page, lines("KEEPER:700;"));
      await page.waitForFunction(() => !document.getElementById("confirm").hidden);
      assert.match(await page.evaluate(() => document.getElementById("question").textContent),
                   /^Replace the table here \(first "" 0\) with DATA\.BLS \(14 bytes, first "KEEPER" 700\)\?$/);
      await replace(page);
      assert.deepEqual(await page.saved(), lines("KEEPER:700;", ...Array(9).fill(":0;")));
      await page.waitForTimeout(500);  // the panel, where the browser opens one
      assert.deepEqual(await focusState(page), { focused: "screen", paused: false });
      assert.doesNotMatch(await status(page), /lost the keyboard/);
      await page.press("ArrowDown");
      await expectScreen(page, "menu_markers_highscore.png");
    },
  },
  {
    name: "two pages of one profile: a game finished in each keeps both names",
    async run() {
      const a = await open();
      await expectScreen(a, "menu_start.png");
      await loadTable(a, kLowTable);
      const b = await a.another();
      await expectScreen(b, "menu_start.png");
      // Both have read the same table; A saves first, then B.
      await toFront(a);
      await playToNameEntry(a);
      await enterName(a, "Page A");
      await toFront(b);
      await playToNameEntry(b);
      await enterName(b, "Page B");
      const both = (names) => names.filter((n) => n.startsWith("Page")).sort();
      assert.deepEqual(both(await savedNames(b)), ["Page A", "Page B"]);
      await toFront(a);
      await a.reload();
      await expectScreen(a, "menu_start.png");
      assert.deepEqual(both(await savedNames(a)), ["Page A", "Page B"]);
    },
  },
  {
    name: "a lost keyboard pauses the game; the key that ends the pause is not passed on",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await page.press("Space");
      await page.waitForTimeout(300);
      const column = await pieceLeft(page);
      assert.ok(column < 9, "no falling piece in the well");
      await page.evaluate(() => document.getElementById("mute").focus());
      await page.waitForFunction(() => document.getElementById("paused").classList.contains("shown"));
      assert.match(await status(page), /lost the keyboard/);
      await page.click("#screen");
      assert.equal(await status(page), "");
      assert.ok(await shown(page, "#paused"), "a click alone ended the pause");
      await page.press("ArrowLeft");
      assert.ok(!(await shown(page, "#paused")), "a key did not end the pause");
      assert.equal(await pieceLeft(page), column, "the key that ended the pause moved the piece");
      await page.press("ArrowLeft");
      assert.equal(await pieceLeft(page), column - 1);
    },
  },
  {
    name: "once visited, the page starts and plays with the network gone",
    async run() {
      const page = await open();
      await expectScreen(page, "menu_start.png");
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 10000 });
      site.setDown(true);
      try {
        await page.reload();
        await expectScreen(page, "menu_start.png");
        await page.press("Space");
        await page.waitForTimeout(300);
        assert.ok((await pieceLeft(page)) < 9, "no game offline");
      } finally {
        site.setDown(false);
      }
    },
  },
  {
    name: "no page logged an error or a warning",
    skip: { webkit: "WebDriver classic, all WebKitWebDriver speaks, passes on no console messages" },
    run() {
      assert.deepEqual(engine.complaints, []);
    },
  },
];

for (const step of steps) {
  const skip = missing ? `${kEngine} cannot run here: ${missing}` : step.skip?.[kEngine];
  test(`${kEngine}: ${step.name}`, { skip }, async () => {
    try {
      await step.run();
    } finally {
      for (const page of opened.splice(0)) await page.close();
    }
  });
}
