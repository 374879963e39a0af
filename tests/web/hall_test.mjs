// The page and the hall of fame: the page records its session as the desktop's --record does,
// and the native program and the node program replay that recording to the very same end.
//
// node --test hall_test.mjs  with BLOXEN_SITE (the built site/), BLOXEN_EXPECTED
// (tests/expected), BLOXEN_PROGRAM (the native bloxen) and BLOXEN_NODE (the node program's
// bloxen.js) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  canvasPixels, complaints, differing, enterName, env, expectScreen, kLowTable, kSite, launch,
  loadTable, open, playToNameEntry, press, readPng, savedTable,
} from "./helpers.mjs";

const kProgram = process.env.BLOXEN_PROGRAM;
const kNode = process.env.BLOXEN_NODE;

before(async () => {
  assert.ok(kSite && kProgram && kNode, "BLOXEN_SITE, BLOXEN_PROGRAM and BLOXEN_NODE must be set");
  await launch(mkdtempSync(join(tmpdir(), "bloxen-hall-")));
});

after(async () => {
  await env.browser?.close();
  await env.site?.close();
  if (env.scratch) rmSync(env.scratch, { recursive: true, force: true });
});

// Runs a recording headless in a folder of its own (which has no DATA.BLS): the status, what
// it said, the table it left and its last picture.
function replay(command, args, script, name) {
  const dir = join(env.scratch, name);
  mkdirSync(dir);
  writeFileSync(join(dir, "game.script"), script + "shot last.png\n");
  const run = spawnSync(command, [...args, "--script", "game.script", "--save-table", "kept.bls"],
                        { cwd: dir, encoding: "utf8", timeout: 60000 });
  return { status: run.status, err: run.stderr, table: readFileSync(join(dir, "kept.bls")),
           last: readPng(readFileSync(join(dir, "last.png"))) };
}

test("the page records its session: the native and the node program replay it to the same table and picture", async () => {
  const { context, page } = await open();
  await expectScreen(page, "menu_start.png");
  await loadTable(page, kLowTable);
  await expectScreen(page, "menu_start.png");
  // A look at the table first: the recording goes through the menu's other screens too.
  await press(page, "ArrowDown");
  await press(page, "Space");
  await press(page, "x");
  await press(page, "ArrowUp");
  await expectScreen(page, "menu_start.png");
  await playToNameEntry(page);
  await enterName(page, "Recorder");
  await page.waitForTimeout(300);  // the table is up
  const played = await canvasPixels(page);
  const recording = await page.evaluate(() => window.bloxenPage.recording());
  const table = await savedTable(page);
  assert.match(recording, /^# BLOXEN X .* recording, made \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC/);
  assert.match(recording, /^#\| T0:-1;$/m);  // the table it began with
  assert.match(recording, /^seed \d+$/m);
  assert.match(table.toString("latin1"), /^Recorder:\d+;/);
  for (const [command, args, name] of [[kProgram, [], "native"], [process.execPath, [kNode], "node"]]) {
    const run = replay(command, args, recording, name);
    assert.equal(run.status, 3, `${name}: ${run.err}`);
    assert.equal(run.err, "script ended\n", name);
    assert.deepEqual(run.table, table, `${name}: the table`);
    assert.equal(differing(run.last.pixels, played), 0, `${name}: the last picture`);
  }
  await context.close();
});

test("nothing of the page complained", () => {
  assert.deepEqual(complaints, []);
});
