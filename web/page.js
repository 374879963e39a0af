"use strict";
// The page around the game: starts it on the canvas, gives it focus and sound, says in one
// line what goes wrong, starts it again after it ended, and carries DATA.BLS in and out.
(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const status = $("status");
  const muteButton = $("mute");
  const fullButton = $("full");
  const undoButton = $("undo");
  const store = window.bloxenStore;
  const layout = window.bloxenLayout;
  // Tests set window.bloxenHooks before the page loads to watch the speaker and the canvas.
  const hooks = window.bloxenHooks;
  // The on-screen keys and the name input (touch.js), once loaded; a desktop never loads them.
  let touch = null;

  // The status line: why the game cannot start, else why scores are not kept, else a lost
  // keyboard, else the last note. It stands below the buttons, so it never moves them (on a
  // touch screen above them: their room there may hold a row of buttons and no more). A note
  // goes after a while; the other lines stand while what they say holds.
  const lines = { start: "", storage: "", note: "", focus: "" };
  const kNoteMs = 6000;
  let noteTimer = 0;
  function say(kind, text) {
    lines[kind] = text;
    status.textContent = lines.start || lines.storage || lines.focus || lines.note;
    if (kind !== "note") return;
    clearTimeout(noteTimer);
    if (text) noteTimer = setTimeout(() => say("note", ""), kNoteMs);
  }
  store.onFailure = (text) => say("storage", text);
  say("start", "");  // the page's line for a script that never ran

  // Page settings that outlive a reload; a browser that keeps no site data keeps none.
  const settings = {
    get(name) {
      try { return localStorage.getItem("bloxen." + name); } catch { return null; }
    },
    set(name, value) {
      try { localStorage.setItem("bloxen." + name, value); } catch { /* not kept */ }
    },
  };

  function cannotStart(text) {
    say("start", text);
    $("frame").hidden = true;
  }
  if (location.protocol === "file:") {
    return cannotStart("This page runs only from a web server, not from a file: in its folder " +
                       "run \"python3 -m http.server\" and open http://localhost:8000/.");
  }
  if (typeof WebAssembly !== "object") {
    return cannotStart("This browser cannot run the game: it needs WebAssembly.");
  }
  store.readAhead();
  // Without a secure origin (plain http on a host that is not this machine) the browser gives
  // no service worker: the page plays, only not offline.
  if (!window.isSecureContext) {
    say("note", "This site is not served over https: the game plays, but not without the network.");
  }

  // The PC speaker: a square wave, eased in and out over a few milliseconds against clicks.
  // Browsers allow sound only after the player's first key or click; a hidden page's sound
  // stops altogether.
  // A few seconds without a tone suspend it, as the desktop closes its device.
  const kQuietMs = 3000;
  const speaker = {
    context: null, oscillator: null, gain: null, hz: 0, muted: settings.get("muted") === "1",
    quiet: 0,
    start() {
      if (this.context) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      this.gain = this.context.createGain();
      this.gain.gain.value = 0;
      this.gain.connect(this.context.destination);
      this.update();
    },
    tone(hz) {
      if (hz === this.hz) return;
      this.hz = hz;
      if (hooks) hooks.tones.push(hz);
      this.update();
    },
    setHidden(hidden) {
      if (!this.context) return;
      if (hidden) this.context.suspend(); else this.context.resume();
      this.rest();
    },
    // Suspends the context once it has been silent for a while.
    rest() {
      clearTimeout(this.quiet);
      if (this.hz > 0 && !this.muted) return;
      this.quiet = setTimeout(() => this.context.state === "running" && this.context.suspend(), kQuietMs);
    },
    update() {
      if (!this.context) return;
      const now = this.context.currentTime;
      const on = this.hz > 0 && !this.muted;
      if (on && this.context.state !== "running" && !document.hidden) this.context.resume();
      this.rest();
      if (on) {
        if (!this.oscillator) {
          this.oscillator = this.context.createOscillator();
          this.oscillator.type = "square";
          this.oscillator.connect(this.gain);
          this.oscillator.start();
        }
        this.oscillator.frequency.setValueAtTime(this.hz, now);
      } else if (this.oscillator) {
        this.oscillator.stop(now + 0.05);
        this.oscillator = null;
      }
      this.gain.gain.setTargetAtTime(on ? 0.08 : 0, now, 0.003);
    },
  };
  if (hooks) hooks.speaker = speaker;

  // The page's own Save and Load open a panel or a dialog of the browser's, which takes the
  // keyboard for a moment: no lost keyboard, and the picture has it again once they close.
  let ownDialogAt = -Infinity;
  const ownDialog = () => performance.now() - ownDialogAt < 2000;

  let game = null;
  let lastTable = null;  // the table as the ended program held it, for Save
  let lastRecording = "";  // the session as the ended program recorded it
  let restarting = false;
  let mode = {};  // what a mode of the hall's (hall.js) adds to the program's start

  // The table in the program's memory, byte for byte as it saves it.
  function tableBytes(module) {
    const at = module._bloxen_table_file();
    return module.HEAPU8.slice(at, module.HEAPU8.indexOf(0, at));
  }

  // The session's recording since the page last took it, as the desktop's --record writes it.
  function recording(module) {
    const at = module._bloxen_recording();
    return new TextDecoder().decode(module.HEAPU8.subarray(at, module.HEAPU8.indexOf(0, at)));
  }

  // Each program, compiled once: every start (Play again, a table loaded, its undo) runs the
  // version the page came with, whatever the site holds by then. A failure in words of its own.
  // The page's program is bloxen.wasm; watching a hall's entry runs bloxen-watch.wasm.
  const programs = {};
  const cannot = (why) => Object.assign(new Error(why), { why });
  function compile(file) {
    programs[file] ??= fetch(file, { credentials: "same-origin" })
      .catch(() => { throw cannot(`${file} did not come (the network failed): reload the page.`); })
      .then((response) => {
        if (!response.ok) throw cannot(`the site has no ${file} (HTTP ${response.status}).`);
        return response.arrayBuffer();
      })
      .then((bytes) => WebAssembly.compile(bytes).catch((error) => {
        throw cannot(/Content.Security.Policy/i.test(error.message)
          ? "the site's Content-Security-Policy forbids WebAssembly (its script-src needs 'wasm-unsafe-eval')."
          : `the site's ${file} is damaged: reload the page; if that does not help, the site needs a sound copy.`);
      }));
    return programs[file];
  }
  // The emscripten hook for the program in file, instead of its glue's own fetch.
  const instantiateWasm = (file) => (imports, receive) => {
    compile(file)
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), () => {
        throw cannot(`its ${file} and ${file.replace(/wasm$/, "js")} are of two versions of the site: reload the page.`);
      }))
      .catch((error) => cannotStart("The game cannot start: " + (error.why || error.message)));
    return {};
  };

  // The game's screen in words for screen readers, from the texts it draws: told when it rests
  // on a screen (never during play) and when it pauses. A screen is its texts by place; when
  // the texts drawn since the last rest all stand where the screen has texts already, the
  // screen is the same and only the last drawn is news (the menu's item chosen, redrawn
  // highlighted), else it is a new screen, told whole, line by line as it reads.
  const told = $("told");
  let screenTexts = new Set();  // "x y" of each text on the screen
  let drawn = new Map();  // "x y" -> [y, x, text] drawn since the last rest
  let last = null;  // what was drawn last
  function tell() {
    if (!drawn.size) return;
    const same = [...drawn.keys()].every((place) => screenTexts.has(place));
    if (!same) {
      screenTexts = new Set();
      newGame();
    }
    for (const place of drawn.keys()) screenTexts.add(place);
    const lines = same ? [last] : [...drawn.values()].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    told.textContent = lines.map((line) => line[2].trim()).filter((text) => text).join(", ");
    drawn = new Map();
  }
  function drew(x, y, text) {
    last = [y, x, text];
    drawn.set(x + " " + y, last);
  }

  // In play the score and the level are told as they change, the latest of both at most once
  // in kValuesEveryMs: a row cleared is news, a key or a piece is not. A new screen (the game
  // over, the menu) ends the game's values, and a paused game tells only PAUSED.
  const kValuesEveryMs = 3000;
  const kValues = ["Score", "Level"];
  let valuesTold;  // name -> the value told last in this game
  let valuesDrawn;  // name -> the value drawn last
  let valuesTimer = 0;
  let valuesAt = -Infinity;  // when they were told last
  function newGame() {
    valuesTold = new Map(kValues.map((name) => [name, "0"]));
    valuesDrawn = new Map(valuesTold);
    clearTimeout(valuesTimer);
    valuesTimer = 0;
  }
  newGame();
  function tellValues() {
    valuesTimer = 0;
    if (resting || $("paused").classList.contains("shown")) return;
    const news = kValues.filter((name) => valuesDrawn.get(name) !== valuesTold.get(name));
    if (!news.length) return;
    told.textContent = news.map((name) => `${name} ${valuesDrawn.get(name)}`).join(", ");
    valuesTold = new Map(valuesDrawn);
    valuesAt = performance.now();
  }
  function valueDrawn(name, text) {
    valuesDrawn.set(name, text.trim());
    valuesTimer ||= setTimeout(tellValues, Math.max(0, valuesAt + kValuesEveryMs - performance.now()));
  }

  // Runs the program on the stored table.
  function start() {
    $("ended").classList.remove("shown");
    game = null;
    resting = false;
    offerUpdate();
    // A mode of the hall's may start another program (its glue and its wasm) in the page's.
    const { create = createBloxen, wasm = "bloxen.wasm", ...added } = mode;
    let games = 0;
    create({
      ...added,
      // hall.js hears of each game that begins, each wait for a key and each name entry.
      onGame: () => hall.onGame && hall.onGame(++games),
      onWait: () => hall.onWait && hall.onWait(),
      canvas,
      instantiateWasm: instantiateWasm(wasm),
      draw: layout.draw,
      speaker,
      store,
      ownDialog,
      onPresent: hooks ? () => hooks.presents.push(performance.now()) : undefined,
      onTextEntry(on) {
        if (touch) touch.textEntry(on);
        if (hall.onTextEntry) hall.onTextEntry(on);
      },
      onTextTyped(text) {
        told.textContent = text;
        if (touch) touch.textTyped(text);
      },
      onText: drew,
      onValue: valueDrawn,
      onRest(on) {
        resting = on;
        offerUpdate();
        if (on) tell();
      },
      onPause(paused) {
        $("paused").classList.toggle("shown", paused);
        told.textContent = paused ? "PAUSED" : "";
      },
      onAbort() {
        cannotStart("The game stopped on an error of its own: reload the page to play again.");
      },
      onExit() {
        if (game) {
          lastTable = tableBytes(game);
          if (game._bloxen_recording) lastRecording = recording(game);
          if (hall.onEnd) hall.onEnd(lastRecording);
        }
        game = null;
        if (touch) {
          touch.game = null;
          touch.textEntry(false);
        }
        say("focus", "");
        resting = true;
        offerUpdate();
        if (restarting) {
          restarting = false;
          return start();
        }
        $("ended").classList.add("shown");
        $("again").focus();
      },
    }).then((module) => {
      game = module;
      pads.learn(game);
      joinTouch();
      keepOffline();
    });
    canvas.focus();
  }

  // The on-screen keys type into the running program, and a tap on their text input is no
  // lost keyboard to it; they may come before or after it started.
  function joinTouch() {
    if (!touch || !game) return;
    touch.game = game;
    game.typesHere = touch.typesHere;
  }

  // The running program ends, as at "Exit", and a new one starts on the stored table.
  function restart() {
    if (!game) return start();
    restarting = true;
    game._bloxen_quit();
  }

  // --- DATA.BLS in and out ---

  // What a table holds first, as the program would read its first line.
  function firstEntry(bytes) {
    if (!bytes || !bytes.length) return "empty";
    let line = "";
    for (const b of bytes.subarray(0, 64)) {
      if (b === 10 || b === 26) break;
      if (b !== 13) line += String.fromCharCode(b);
    }
    const colon = line.indexOf(":");
    const name = (colon < 0 ? line : line.slice(0, colon)).slice(0, 10)
      .replace(/[^\x20-\x7e\xa0-\xff]/g, "?");
    const points = colon < 0 ? 0 : parseInt(line.slice(colon + 1), 10) || 0;
    return `first "${name}" ${points}`;
  }

  let offered = null;  // the file waiting for the player's word
  async function offer(file) {
    const size = (n) => n.toLocaleString("en") + (n === 1 ? " byte" : " bytes");
    if (file.size > store.kMaxBytes) {
      return say("note", `${file.name} (${size(file.size)}) is no table: DATA.BLS is at most ` +
                         `${size(store.kMaxBytes)}. Nothing was changed.`);
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const current = game ? tableBytes(game) : lastTable;
    offered = { name: file.name, bytes };
    say("note", "");
    $("question").textContent = `Replace the table here (${firstEntry(current)}) with ` +
                                `${file.name} (${size(bytes.length)}, ${firstEntry(bytes)})?`;
    $("confirm").hidden = false;
    $("replace").focus();
  }

  function answered() {
    $("confirm").hidden = true;
    canvas.focus();
  }

  $("replace").addEventListener("click", async () => {
    const { name, bytes } = offered;
    answered();
    try {
      await store.bringIn(bytes);
    } catch (error) {
      return say("note", `${name} was not stored (${error.message}); the table here is as it was.`);
    }
    undoButton.hidden = false;
    say("note", `${name} is the table now; "Undo the load" brings back the one it replaced.`);
    restart();
  });
  const keep = () => {
    answered();
    say("note", `${offered.name} was not loaded; the table here is as it was.`);
  };
  $("keep").addEventListener("click", keep);
  // Escape is "no", as in any question.
  $("confirm").addEventListener("keydown", (e) => {
    if (e.key === "Escape") keep();
  });
  undoButton.addEventListener("click", async () => {
    try {
      await store.undo();
    } catch (error) {
      return say("note", `The old table could not be brought back (${error.message}).`);
    }
    undoButton.hidden = true;
    say("note", "The table from before the load is back.");
    canvas.focus();
    restart();
  });
  store.previous().then((previous) => { undoButton.hidden = !previous; });

  $("load").addEventListener("click", () => {
    ownDialogAt = performance.now();
    $("file").click();
  });
  $("file").addEventListener("change", (e) => {
    if (e.target.files[0]) offer(e.target.files[0]);
    e.target.value = "";
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    if (e.dataTransfer.files[0]) offer(e.dataTransfer.files[0]);
  });
  $("save").addEventListener("click", () => {
    const bytes = game ? tableBytes(game) : lastTable;
    if (!bytes) return say("note", "The game has not read its table yet: try again in a moment.");
    ownDialogAt = performance.now();
    const link = document.createElement("a");
    link.download = "DATA.BLS";
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  // --- keys, focus, sound, screen ---

  canvas.addEventListener("click", () => canvas.focus());
  canvas.addEventListener("focus", () => say("focus", ""));
  canvas.addEventListener("blur", () => {
    // An ended game needs no keys; the page's own button has them then.
    if (game && !(touch && (touch.typing || touch.typesHere(document.activeElement))) && !ownDialog()) {
      say("focus", touch && touch.shown ? "The game has lost the keys: tap the picture to play on."
        : "The game has lost the keyboard: click it or Tab back to play on.");
    }
  });
  // A click on a button leaves the keyboard with the game.
  $("side").addEventListener("mousedown", (e) => {
    if (e.target.closest("button") && document.activeElement === canvas) e.preventDefault();
  });
  window.addEventListener("keydown", () => speaker.start(), true);
  window.addEventListener("pointerdown", () => speaker.start(), true);
  document.addEventListener("visibilitychange", () => speaker.setHidden(document.hidden));

  // Its name stays "Sound"; whether it sounds is the button's pressed state (page.css shows it).
  function showMute() {
    muteButton.setAttribute("aria-pressed", String(!speaker.muted));
  }
  muteButton.addEventListener("click", () => {
    speaker.muted = !speaker.muted;
    settings.set("muted", speaker.muted ? "1" : "0");
    showMute();
    speaker.update();
  });
  showMute();

  // F11 stays the browser's; the button asks for the page alone.
  fullButton.hidden = !document.fullscreenEnabled;
  fullButton.addEventListener("click", () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {
        say("note", "The browser did not allow fullscreen.");
      });
    }
  });
  document.addEventListener("fullscreenchange", () => {
    fullButton.textContent = document.fullscreenElement ? "Leave fullscreen" : "Fullscreen";
    layout.place();
  });

  // The speed keys by what they type in the player's layout, where the browser tells.
  if (navigator.keyboard && navigator.keyboard.getLayoutMap) {
    navigator.keyboard.getLayoutMap().then((map) => {
      $("faster").textContent = map.get("BracketRight") || "]";
      $("slower").textContent = map.get("Slash") || "/";
      layout.place();
    }).catch(() => {});
  }

  // Once visited, the page starts without the network (sw.js), and looks for a new version
  // at every load, once the game runs. A page keeps the version it came with: a new one found
  // waits, and the page says so between games with a button that reloads into it. Without a
  // service worker (an old browser, a page not served over https) it still plays, only not
  // offline.
  let resting = false;  // the game waits on a screen, or has ended: no game to lose
  let newVersion = null;  // the registration whose new version waits, once one does
  let reloading = false;
  function offerUpdate() {
    $("update").hidden = !(newVersion && resting);
  }
  function keepOffline() {
    const workers = navigator.serviceWorker;
    if (!workers || keepOffline.done) return;
    keepOffline.done = true;
    // The first version takes the page over as it comes; any later one is new to it.
    let controlled = !!workers.controller;
    workers.addEventListener("controllerchange", () => {
      if (reloading) return location.reload();
      if (controlled) newVersion = newVersion || {};
      controlled = true;
      offerUpdate();
    });
    workers.register("sw.js").then((registration) => {
      const watch = (worker) => {
        if (!worker) return;
        const found = () => {
          if (worker.state !== "installed" || !workers.controller) return;
          newVersion = registration;
          offerUpdate();
        };
        worker.addEventListener("statechange", found);
        found();
      };
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener("updatefound", () => watch(registration.installing));
      // A first visit has just fetched the worker.
      if (controlled) return registration.update();
    }).catch(() => {});
  }
  $("reload").addEventListener("click", () => {
    const waiting = newVersion && newVersion.waiting;
    if (!waiting) return location.reload();
    // The new version takes over, and the page reloads into it once it has.
    reloading = true;
    waiting.postMessage("take over");
  });

  // A key that is not the keyboard's (a gamepad's, an on-screen one) pressed or released on the
  // canvas, as a key of the US layout would be: the same path and rules as a real key.
  const kTyped = { Space: " ", BracketRight: "]", Slash: "/" };
  function sendKey(down, code) {
    canvas.dispatchEvent(new KeyboardEvent(down ? "keydown" : "keyup",
                                           { code, key: kTyped[code] || code, bubbles: true, cancelable: true }));
  }
  window.bloxenKey = sendKey;

  const pads = window.bloxenPads(sendKey);

  $("again").addEventListener("click", () => start());

  // The hall of fame's client, hall.js, comes only where a hall serves the page; it works
  // through this. Its modes (?watch=ID, ?challenge) start the program themselves, with what
  // they add to it.
  const hall = window.bloxenPage = {
    canvas, side: $("side"),
    say: (text) => say("note", text),
    running: () => game,
    recording: () => (game ? recording(game) : lastRecording),
    taken: () => game && game._bloxen_recording_taken(),
    start(added) {
      mode = added || {};
      if (game) restart(); else start();
    },
  };
  const hallMode = /[?&](watch|challenge)\b/.test(location.search);
  // A hall marks its answers (Bloxen-Hall); the page asks for the headers of its own address,
  // which any host answers, so a static one logs no failed request. Offline there is no hall
  // to ask (sw.js answers the question "none" where the network fails).
  // Its empty body is read all the same: an answer left unread counts as a cancelled request.
  (navigator.onLine === false ? Promise.reject() : fetch(location.href, { method: "HEAD", cache: "no-store" }))
    .then((answer) => answer.arrayBuffer().then(() => answer))
    .then((answer) => {
      if (!answer.headers.has("Bloxen-Hall")) throw Error();
      const script = document.createElement("script");
      script.src = "hall.js";
      script.onerror = () => say("note", "The hall of fame's part of the page did not load: reload the page to have it.");
      document.head.append(script);
    }).catch(() => {
      if (!hallMode) return;
      say("note", "No hall of fame serves this page: the game plays as it always does.");
      start();
    });
  if (!hallMode) start();
  // Only a device that can touch fetches the on-screen keys, while the game starts; without
  // them it is played by keyboard.
  if (layout.touch) {
    const script = document.createElement("script");
    script.src = "touch.js";
    script.onload = () => {
      touch = window.bloxenTouch;
      joinTouch();
    };
    script.onerror = () => say("note", "The on-screen keys did not load: reload the page to have them.");
    document.head.append(script);
  }
})();
