"use strict";
// The page around the game: starts it on the canvas, gives it focus and sound, says what goes
// wrong, starts it again after it ended, and carries DATA.BLS in and out.
(() => {
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const ended = document.getElementById("ended");
  const muteButton = document.getElementById("mute");
  // Tests set window.bloxenHooks before the page loads to watch the speaker and the canvas.
  const hooks = window.bloxenHooks;
  // The on-screen keys and the name input of touch.js, where it is loaded.
  const touch = window.bloxenTouch;
  let game = null;
  let storageError = "";
  let focusNote = "";

  function show() {
    status.textContent = storageError || focusNote;
  }

  if (typeof WebAssembly !== "object" || typeof createBloxen !== "function") {
    status.textContent = "This browser cannot run the game: it needs WebAssembly.";
    return;
  }

  // The largest whole multiple of 640x480 device pixels that fits, so every pixel stays crisp.
  // Beside the on-screen keys a phone has room for no multiple above one: the picture takes
  // all its room then.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = touch && touch.room() ||
                 { width: window.innerWidth,
                   height: window.innerHeight - document.getElementById("keys").offsetHeight * 4 };
    const most = Math.min(room.width * ratio / 640, room.height * ratio / 480);
    let scale = Math.max(1, Math.floor(most));
    if (touch && touch.shown && scale < 2) scale = Math.max(most, 0.5);
    canvas.style.width = 640 * scale / ratio + "px";
    canvas.style.height = 480 * scale / ratio + "px";
  }

  // The PC speaker: a square wave, eased in and out over a few milliseconds against clicks.
  // Browsers allow sound only after the player's first key or click.
  const speaker = {
    context: null, oscillator: null, gain: null, hz: 0, muted: false, away: false,
    start() {
      if (this.context) return void this.context.resume();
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
      this.away = hidden;
      this.update();
    },
    update() {
      if (!this.context) return;
      const now = this.context.currentTime;
      const on = this.hz > 0 && !this.muted && !this.away;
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

  // Runs the program; `table` (the bytes of a DATA.BLS) replaces the stored one first.
  function start(table) {
    ended.classList.remove("shown");
    game = null;
    createBloxen({
      canvas,
      speaker,
      table,
      onPresent: hooks ? () => hooks.presents.push(performance.now()) : undefined,
      onTextEntry: touch && touch.textEntry,
      onStorageError(error) {
        storageError = "Scores are not kept: this browser gives the page no storage (" +
                       (error && error.message || error) + ").";
        show();
      },
      onExit() {
        game = null;
        if (touch) {
          touch.game = null;
          touch.textEntry(false);
        }
        focusNote = "";
        show();
        ended.classList.add("shown");
        document.getElementById("again").focus();
      },
    }).then((module) => {
      game = module;
      if (touch) touch.game = module;
      keepOffline();
    });
    canvas.focus();
  }

  // The table in memory, byte for byte as the program saves it.
  function tableBytes() {
    if (!game) return null;
    const at = game._bloxen_table_file();
    return game.HEAPU8.slice(at, game.HEAPU8.indexOf(0, at));
  }

  function load(file) {
    file.arrayBuffer().then((bytes) => {
      const table = new Uint8Array(bytes);
      // The file is read as at a start of the program: the running one ends, a new one begins.
      if (game) {
        game.onExit = () => start(table);
        game._bloxen_quit();
      } else {
        start(table);
      }
    });
  }

  canvas.addEventListener("click", () => canvas.focus());
  canvas.addEventListener("focus", () => { focusNote = ""; show(); });
  canvas.addEventListener("blur", () => {
    // An ended game needs no keys; the page's own button has them then.
    if (game && !(touch && touch.typing)) focusNote = "The game has lost the keyboard: click it to play on.";
    show();
  });
  window.addEventListener("keydown", () => speaker.start(), true);
  window.addEventListener("pointerdown", () => speaker.start(), true);
  window.addEventListener("resize", fit);
  muteButton.addEventListener("click", () => {
    speaker.muted = !speaker.muted;
    muteButton.textContent = speaker.muted ? "Sound off" : "Sound on";
    muteButton.setAttribute("aria-pressed", String(speaker.muted));
    speaker.update();
    canvas.focus();
  });
  document.getElementById("again").addEventListener("click", () => start());
  document.getElementById("load").addEventListener("change", (e) => {
    if (e.target.files[0]) load(e.target.files[0]);
    e.target.value = "";
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    if (e.dataTransfer.files[0]) load(e.dataTransfer.files[0]);
  });
  document.getElementById("save").addEventListener("click", (e) => {
    const bytes = tableBytes();
    if (!bytes) return void e.preventDefault();
    const link = e.currentTarget;
    URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
  });

  fit();
  start();
  // Once visited, the page starts without the network (sw.js), and looks for a new version
  // at every load, once the game runs: found, it is ready for the next. Without a service
  // worker (an old browser, a page not served over https) it still plays, only not offline.
  function keepOffline() {
    if (!("serviceWorker" in navigator) || keepOffline.done) return;
    keepOffline.done = true;
    navigator.serviceWorker.register("sw.js").then((registration) => registration.update())
      .catch(() => {});
  }
})();
