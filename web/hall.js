"use strict";
// The hall of fame's part of the page, fetched only where a hall serves it (page.js finds the
// hall's mark on its own address first). It sends the session's recording when the player
// asks and says what the hall answered, keeps what could not go for the next send, asks the
// hall for a ticket at each game (the entry is then "live"), plays the day's challenge
// (?challenge) and shows an entry being played again (?watch=ID). Nothing is sent without the
// player's click.
(() => {
  const page = window.bloxenPage;
  const params = new URLSearchParams(location.search);
  const kMostKept = 20;  // games kept to send later

  const controls = document.getElementById("controls");
  function button(text) {
    const b = document.createElement("button");
    b.textContent = text;
    b.hidden = true;
    controls.append(b);
    return b;
  }

  // --- sending ---

  const sendButton = button("Send to the hall of fame");
  // The name for games that did not rank here: the name entry's rule (code page 437 letters,
  // at most ten, no colon).
  const nameField = document.createElement("input");
  nameField.id = "hall-name";
  nameField.placeholder = "your name";
  nameField.maxLength = 10;
  nameField.size = 10;
  nameField.hidden = true;
  nameField.setAttribute("aria-label", "Name for the hall of fame");
  try { nameField.value = localStorage.getItem("bloxen.hallName") || ""; } catch { /* none kept */ }
  controls.append(nameField);

  const kUpper = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  function nameProblem(name) {
    if (!name) return "Type a name for the hall of fame first (at most 10 letters).";
    const letters = [...name];
    if (letters.length > 10) return "A name has at most 10 letters.";
    if (name.includes(":")) return "A name cannot hold a colon.";
    const bad = letters.find((c) => !(c >= " " && c <= "~") && !kUpper.includes(c));
    return bad ? `The game has no letter "${bad}": choose another.` : "";
  }

  const kDay = ["day", "week", "all"];
  function said(entries) {
    return "Sent: " + entries.map((e) => {
      const rank = kDay.map((period) => e.rank && e.rank[period] ? `rank ${e.rank[period]} of the ${period === "all" ? "hall" : period}` : "")
        .find((text) => text);
      return `${e.score.toLocaleString("en-US")} points` + (rank ? ", " + rank : "") + (e.live ? " (live)" : "");
    }).join("; ");
  }

  // The recordings not sent yet, kept in the browser (IndexedDB) for the next send.
  const keep = {
    db: null,
    open() {
      if (!this.db) {
        this.db = new Promise((resolve, reject) => {
          const request = indexedDB.open("bloxen-hall", 1);
          request.onupgradeneeded = () => request.result.createObjectStore("unsent", { autoIncrement: true });
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
      }
      return this.db;
    },
    async run(mode, work) {
      const db = await this.open();
      return new Promise((resolve, reject) => {
        const t = db.transaction("unsent", mode);
        const result = work(t.objectStore("unsent"));
        t.oncomplete = () => resolve(result.result);
        t.onerror = () => reject(t.error);
      });
    },
    all() {
      return this.open().then((db) => new Promise((resolve, reject) => {
        const found = [];
        const request = db.transaction("unsent").objectStore("unsent").openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return resolve(found);
          found.push({ key: cursor.key, ...cursor.value });
          cursor.continue();
        };
        request.onerror = () => reject(request.error);
      }));
    },
    // Adds one, then lets the oldest go while more than kMostKept games are kept.
    async add(text, name, games) {
      await this.run("readwrite", (store) => store.add({ text, name, games }));
      const kept = await this.all();
      let total = kept.reduce((sum, k) => sum + k.games, 0);
      for (const k of kept) {
        if (total <= kMostKept) break;
        total -= k.games;
        await this.drop(k.key);
      }
    },
    drop(key) { return this.run("readwrite", (store) => store.delete(key)); },
  };

  // One recording to the hall: its entries, or the hall's reason; null when the network
  // could not carry it.
  async function post(text, name) {
    let answer;
    try {
      answer = await fetch("api/games" + (name ? "?name=" + encodeURIComponent(name) : ""), {
        method: "POST", body: text, headers: { "Content-Type": "text/plain; charset=utf-8" },
      });
    } catch {
      return null;
    }
    const body = await answer.json().catch(() => ({}));
    if (answer.ok && body.entries) return { entries: body.entries };
    const reason = body.error || `the hall answered ${answer.status}`;
    return { refused: answer.status === 503 || answer.status === 429 ? "" : reason, busy: reason };
  }

  // The games a recording holds: one seed line each.
  const gamesIn = (text) => (text.match(/^seed /gm) || []).length;

  let unsentHere = false;  // a game of this page ended since the last send
  // What programs that ended (Escape, a table loaded) left to send: [text, name needed].
  const left = [];
  let unnamed = false;  // one of them has had no name entry (it did not rank here, or not yet)
  let named = false;  // the last game had its name entry
  sendButton.addEventListener("click", async () => {
    const name = nameField.value.trim();
    const needed = (unsentHere && (unnamed || !named)) || left.some(([, unnamedThere]) => unnamedThere);
    const problem = name || needed ? nameProblem(name) : "";
    if (problem) {
      nameField.hidden = false;
      nameField.focus();
      return page.say(problem);
    }
    if (name) {
      try { localStorage.setItem("bloxen.hallName", name); } catch { /* not kept */ }
    }
    sendButton.disabled = true;
    const words = [];
    let offline = false;
    // What was kept from before goes first, oldest first.
    for (const k of await keep.all().catch(() => [])) {
      const result = await post(k.text, k.name);
      if (!result) { offline = true; break; }
      if (result.busy && !result.refused) { words.push("The hall is busy: try again in a minute."); break; }
      await keep.drop(k.key);
      words.push(result.entries ? said(result.entries) : "Not sent: " + result.refused);
    }
    for (const [text, unnamedThere] of left.splice(0)) {
      if (unnamedThere && !name) continue;
      const result = offline ? null : await post(text, name);
      if (!result) {
        offline = true;
        await keep.add(text, name, gamesIn(text)).catch(() => {});
      } else {
        words.push(result.entries ? said(result.entries) : "Not sent: " + (result.refused || result.busy));
      }
    }
    if (unsentHere) {
      const text = page.recording();
      const result = offline ? null : await post(text, name);
      if (!result) {
        offline = true;
        await keep.add(text, name, gamesIn(text)).catch(() => {});
      } else if (result.busy && !result.refused) {
        words.push("The hall is busy: try again in a minute.");
      } else {
        words.push(result.entries ? said(result.entries) : "Not sent: " + result.refused);
      }
      if (!result || !result.busy || result.refused) {
        page.taken();
        unsentHere = unnamed = false;
      }
    }
    if (offline) words.push("No network: the game is kept here, and this button sends it when the network is back.");
    sendButton.disabled = false;
    sendButton.hidden = !offline && !unsentHere;
    nameField.hidden = sendButton.hidden || !name;
    page.say(words.join(" ") || "Nothing to send.");
    page.canvas.focus();
  });

  window.addEventListener("online", async () => {
    const kept = await keep.all().catch(() => []);
    if (!kept.length) return;
    sendButton.hidden = nameField.hidden = false;
    page.say("The network is back: \"Send to the hall of fame\" sends the games kept here.");
  });
  keep.all().then((kept) => { if (kept.length) sendButton.hidden = nameField.hidden = false; })
    .catch(() => {});

  // --- live games: a ticket for each ---

  let playing = false;
  page.onGame = (game) => {
    if (params.has("watch")) return;
    if (!named && unsentHere) unnamed = true;
    playing = true;
    named = false;
    sendButton.hidden = nameField.hidden = true;
    fetch("api/tickets", { method: "POST" }).then((answer) => answer.json()).then((answer) => {
      const module = page.running();
      if (!module || !/^[0-9a-f]{32}$/.test(answer.ticket)) return;
      const at = module._bloxen_note();
      module.HEAPU8.set(new TextEncoder().encode("ticket " + answer.ticket + "\0"), at);
      module._bloxen_note_for(game);
    }).catch(() => {});
  };
  // A game that waits for a key has ended: the game-over screen, the name, the table.
  function ended() {
    if (!playing || params.has("watch")) return;
    playing = false;
    unsentHere = true;
    sendButton.hidden = false;
  }
  page.onWait = ended;
  // The name typed at the name entry goes with its game; a game without one needs the field's.
  // A program that ends leaves what it recorded; the next one starts at its menu.
  page.onEnd = (text) => {
    if (unsentHere) left.push([text, unnamed || !named]);
    playing = unsentHere = unnamed = named = false;
    sendButton.hidden = nameField.hidden = !left.length;
  };
  page.onTextEntry = (on) => {
    if (!on) return;
    ended();
    named = true;
  };

  // --- watching an entry (?watch=ID) ---

  // The BIOS clock's tick, in ms.
  const kTickMs = 65536 / 1193.182;
  const clock = (ms) => {
    const s = Math.floor(ms / 1000);
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
  };
  function watch(id) {
    const bar = document.createElement("div");
    bar.id = "watch";
    const progress = document.createElement("progress");
    const words = document.createElement("span");
    bar.append(progress, " ", words);
    page.side.prepend(bar);
    fetch("api/games/" + encodeURIComponent(id) + "/recording").then((answer) => {
      if (!answer.ok) throw Error(String(answer.status));
      return answer.text();
    }).then((script) => new Promise((resolve, reject) => {
      const glue = document.createElement("script");
      glue.src = "bloxen-watch.js";
      glue.onload = () => resolve(script);
      glue.onerror = () => reject(Error("bloxen-watch.js"));
      document.head.append(glue);
    })).then((script) => {
      // The recording's length: its waits and the clock's catch-ups (its lines "clock T"
      // ahead of the count, by less than half a day).
      const kTicksPerDay = 1573040;
      let tick = null;
      let ticks = 0;
      for (const line of script.split("\n")) {
        const [word, n] = line.split(" ");
        if (word === "wait") {
          ticks += Number(n);
          if (tick !== null) tick += Number(n);
        } else if (word === "clock") {
          const ahead = tick === null ? 0 : (Number(n) - tick + kTicksPerDay) % kTicksPerDay;
          if (ahead < kTicksPerDay / 2) ticks += ahead;
          tick = Number(n);
        }
      }
      const total = ticks * kTickMs;
      progress.max = Math.max(1, total);
      page.say(`Watching entry ${id} of the hall, as it was played: Space or \u2192 doubles the speed (up to 8\u00d7), Escape stops.`);
      page.start({
        create: window.createBloxenWatch,
        wasm: "bloxen-watch.wasm",
        script,
        onTime(played, speed) {
          progress.value = Math.min(played, progress.max);
          words.textContent = `${clock(played)} / ${clock(total)}` + (speed > 1 ? ` \u00d7${speed}` : "");
        },
        onEnd() {
          progress.value = progress.max;
          words.textContent = `${clock(total)} / ${clock(total)}: the end; a key closes it.`;
          page.watchEnded = true;
        },
      });
    }).catch(() => {
      bar.remove();
      page.say(`The hall has no entry ${id} to watch: the game plays as it always does.`);
      page.start({});
    });
  }
  if (params.has("watch")) watch(params.get("watch"));

  // --- the daily challenge ---

  if (params.has("challenge")) {
    fetch("api/challenge").then((answer) => answer.json()).then((day) => {
      page.say(`The challenge of ${day.date}: every game starts from the day's seed, as it does for every player today.`);
      page.start({ seed: day.seed });
    }).catch(() => {
      page.say("The hall did not give the day's challenge: the game plays as it always does.");
      page.start({});
    });
  }
})();
