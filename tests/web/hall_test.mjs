// The page and the hall of fame: the page records its session as the desktop's --record does,
// and the native program and the node program replay that recording to the very same end;
// served by a real bloxen-hall (a fresh SQLite store, the native program as its verifier) the
// page sends a game and the hall ranks it with the score its replay gives, two players of the
// day's challenge get the same pieces, and a game sent while offline goes once the network is
// back, once.
//
// node --test hall_test.mjs  with BLOXEN_SITE (the built site/), BLOXEN_EXPECTED
// (tests/expected), BLOXEN_PROGRAM (the native bloxen), BLOXEN_NODE (the node program's
// bloxen.js) and BLOXEN_HALL (bloxen-hall) in the environment.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  canvasPixels, complaints, differing, enterName, env, expectScreen, kLowTable, kSite, launch,
  loadTable, open, playToNameEntry, press, readPng, savedTable,
} from "./helpers.mjs";

const kProgram = process.env.BLOXEN_PROGRAM;
const kNode = process.env.BLOXEN_NODE;
const kHall = process.env.BLOXEN_HALL;
const hall = { process: null, url: "" };

before(async () => {
  assert.ok(kSite && kProgram && kNode && kHall,
            "BLOXEN_SITE, BLOXEN_PROGRAM, BLOXEN_NODE and BLOXEN_HALL must be set");
  await launch(mkdtempSync(join(tmpdir(), "bloxen-hall-")));
  // The hall on a free loopback port, its store new; its first line names the port.
  hall.process = spawn(kHall, ["--listen", "127.0.0.1:0", "--db", join(env.scratch, "hall.db"),
                               "--site", kSite, "--checker", kProgram, "--check-memory", "0"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  hall.url = await new Promise((resolve, reject) => {
    let out = "";
    hall.process.stdout.on("data", (d) => {
      out += d;
      const found = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve(found[0]);
    });
    hall.process.on("exit", (status) => reject(Error(`bloxen-hall ended (${status}): ${out}`)));
  });
});

after(async () => {
  if (hall.process) {
    const ended = new Promise((resolve) => hall.process.on("exit", resolve));
    hall.process.kill("SIGTERM");
    await ended;
  }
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

const api = (path) => fetch(new URL(path, hall.url)).then((answer) => answer.json());

// A page of the hall with its part of the page loaded, at `path`.
async function openHall(path = "", quiet = false) {
  const opened = await open({ url: new URL(path, hall.url).href, quiet });
  await opened.page.waitForFunction(() => window.bloxenPage && window.bloxenPage.onGame);
  return opened;
}

// A game played to its end, the name entered, the table up.
async function playGame(page, name) {
  await expectScreen(page, "menu_start.png");
  await playToNameEntry(page);
  await enterName(page, name);
  await page.waitForSelector("#controls >> text=Send to the hall of fame");
}

async function send(page, expected) {
  await page.click("#controls >> text=Send to the hall of fame", { timeout: 5000 })
    .catch(async (e) => { throw Error(`${e.message}: the status says "${await page.textContent("#status")}"`); });
  await page.waitForFunction((pattern) => new RegExp(pattern).test(document.getElementById("status").textContent),
                             expected.source, { timeout: 15000 })
    .catch(async (e) => { throw Error(`${e.message}: the status says "${await page.textContent("#status")}"`); });
  return page.textContent("#status");
}

test("a game sent from the page is on the hall with the score its replay gives, live", async () => {
  const { context, page } = await openHall();
  await loadTable(page, kLowTable);
  await playGame(page, "Sender");
  const said = await send(page, /^Sent: /);
  const table = (await savedTable(page)).toString("latin1");
  const score = Number(table.match(/^Sender:(\d+);/)[1]);
  assert.equal(said, `Sent: ${score.toLocaleString("en-US")} points, rank 1 of the day (live)`);
  const top = await api("api/top?period=day");
  assert.equal(top.entries.length, 1);
  assert.equal(top.entries[0].name, "Sender");
  assert.equal(top.entries[0].score, score);
  assert.equal(top.entries[0].live, true);
  // The hall's own page lists it, with its watch link.
  const listed = await (await fetch(new URL("hall", hall.url))).text();
  assert.match(listed, /Sender/);
  assert.match(listed, new RegExp(`href="/\\?watch=${top.entries[0].id}"`));
  const played = await canvasPixels(page);
  await context.close();

  // Watched, at eight times the pace (Space thrice): the same last picture, pixel for pixel,
  // and nothing saved to the watcher's own table.
  const watching = await openHall(`?watch=${top.entries[0].id}`);
  await watching.page.waitForFunction(() => document.querySelector("#watch progress"));
  await expectScreen(watching.page, "menu_start.png");
  for (let i = 0; i < 3; ++i) await press(watching.page, "Space");
  await watching.page.waitForFunction(() => /\u00d78/.test(document.getElementById("watch").textContent));
  await watching.page.waitForFunction(() => window.bloxenPage.watchEnded, null, { timeout: 60000 });
  assert.equal(differing(await canvasPixels(watching.page), played), 0, "the watched end");
  assert.equal(await watching.page.evaluate(() => window.bloxenStore.saves), 0);
  await watching.context.close();
});

test("the day's challenge: two players, the same seed and first pieces, both on its table", async () => {
  const day = await api("api/challenge");
  const seen = [];
  for (const name of ["Chal A", "Chal B"]) {
    const { context, page } = await openHall("?challenge");
    await page.waitForFunction(() => /challenge of/.test(document.getElementById("status").textContent));
    await expectScreen(page, "menu_start.png");
    await loadTable(page, kLowTable);
    await expectScreen(page, "menu_start.png");
    await press(page, "Space");
    await page.waitForTimeout(200);
    seen.push(await canvasPixels(page));  // the first piece and the next one
    await press(page, "Escape");  // Escape ends the program: the page starts it again
    await page.click("#again");
    await playGame(page, name);
    const recording = await page.evaluate(() => window.bloxenPage.recording());
    assert.deepEqual([...recording.matchAll(/^seed (\d+)$/gm)].map((m) => Number(m[1])), [day.seed]);
    await send(page, /^Sent: /);
    await context.close();
  }
  assert.equal(differing(seen[0], seen[1]), 0, "the first pieces of the two players");
  const table = await api("api/top?period=challenge");
  assert.deepEqual(table.entries.map((e) => e.name).sort(), ["Chal A", "Chal B"]);
  assert.ok(table.entries.every((e) => e.challenge));
});

test("offline after a game: kept, and sent once when the network is back", async () => {
  // Offline, the browser says a request failed: that is this test's own doing.
  const { context, page } = await openHall("", true);
  await loadTable(page, kLowTable);
  await playGame(page, "Offline");
  await context.setOffline(true);
  await send(page, /^No network/);
  assert.equal(await page.evaluate(() => new Promise((resolve) => {
    indexedDB.open("bloxen-hall").onsuccess = (e) => {
      e.target.result.transaction("unsent").objectStore("unsent").count().onsuccess = (c) => resolve(c.target.result);
    };
  })), 1);
  await context.setOffline(false);
  await page.waitForFunction(() => /network is back/.test(document.getElementById("status").textContent));
  await send(page, /^Sent: \d+ points, rank \d+ of the day \(live\)$/);
  await page.waitForSelector("#controls >> text=Send to the hall of fame", { state: "hidden" });
  const top = await api("api/top?period=all");
  assert.equal(top.entries.filter((e) => e.name === "Offline").length, 1);
  await context.close();
});

test("nothing of the page complained", () => {
  assert.deepEqual(complaints, []);
});
