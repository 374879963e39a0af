"use strict";
// Play without a keyboard: on-screen keys beside or below the picture, a tap on the picture for
// the screens that wait for any key, and a text input that brings up a phone's own keyboard for
// the name. Every key goes to the game as a key event on the canvas, so it takes the same path
// and rules as a real one (keystroke words, the PC's typematic repeat while it is held).
// page.js fetches this file only where there can be a touch, as the game starts.
(() => {
  const canvas = document.getElementById("screen");
  const body = document.body;
  // [label, DOM code, pad (0 left, 1 right), class]
  const keys = [
    ["←", "ArrowLeft", 0],
    ["→", "ArrowRight", 0],
    ["↓ drop", "ArrowDown", 0, "wide"],
    ["slower", "Slash", 0],
    ["faster", "BracketRight", 0],
    ["↑ turn", "ArrowUp", 1, "wide"],
    ["Space", "Space", 1, "wide"],
    ["hold: Esc", "Escape", 1, "esc wide"],
  ];
  // Escape ends the program: it counts only when held this long (page.css shows it filling).
  const kEscapeHoldMs = 700;
  const touch = { game: null, typing: false, shown: false };

  // A key pressed on the canvas, by the page's one way of sending keys. After the end the game
  // takes no keys: Space plays again, as the page's button does.
  function keyDown(code) {
    if (code === "Space" && document.getElementById("ended").classList.contains("shown")) {
      document.getElementById("again").click();
    } else {
      window.bloxenKey(true, code);
    }
  }

  // A key pressed and released.
  function tap(code) {
    keyDown(code);
    window.bloxenKey(false, code);
  }

  const pads = [0, 1].map(() => {
    const pad = document.createElement("div");
    pad.className = "pad";
    return pad;
  });
  for (const [label, code, side, kind] of keys) {
    const button = document.createElement("div");
    button.textContent = label;
    button.setAttribute("role", "button");
    // Reached by Tab and a screen reader, pressed by its activation (a click with no pointer
    // down) or Enter and Space; a touch presses it on its own, by the pointer.
    button.tabIndex = 0;
    button.addEventListener("click", (e) => { if (e.detail === 0) tap(code); });
    button.addEventListener("keydown", (e) => {
      if (e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      if (!e.repeat) tap(code);
    });
    button.dataset.code = code;
    button.className = kind || "";
    pads[side].append(button);
  }

  // Each finger holds the key it is over and follows it: slid from one key onto the next, it
  // lets go of the first and presses the second. A key is down while a finger holds it.
  const holding = new Map();  // pointer id -> the key it holds, or null between keys
  const holders = (key) => [...holding.values()].filter((held) => held === key).length;
  function follow(e) {
    const up = e.type === "pointerup" || e.type === "pointercancel";
    if (e.type === "pointerdown") {
      // No focus change, no compatibility mouse events, no scrolling or zoom.
      e.preventDefault();
      if (holding.has(e.pointerId)) return;
    } else if (!holding.has(e.pointerId)) {
      return;
    }
    const under = up ? null : document.elementFromPoint(e.clientX, e.clientY);
    const over = (under && under.closest(".pad > [data-code]")) || null;
    const was = holding.get(e.pointerId) || null;
    if (up) holding.delete(e.pointerId); else holding.set(e.pointerId, over);
    if (over === was) return;
    const code = (key) => key.dataset.code;
    if (was && holders(was) === 0) {
      was.classList.remove("held");
      if (code(was) === "Escape") clearTimeout(was.timer);
      else window.bloxenKey(false, code(was));
    }
    if (over && holders(over) === 1) {
      over.classList.add("held");
      if (code(over) === "Escape") over.timer = setTimeout(() => tap("Escape"), kEscapeHoldMs);
      else keyDown(code(over));
    }
  }
  for (const pad of pads) {
    for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel"]) pad.addEventListener(type, follow);
  }

  // The name: the input shows what the game holds (textTyped); a change since is given as
  // Backspaces back to where they part and the characters after, and the game's answer then
  // shows what it took of them, as it will store them.
  const input = document.createElement("input");
  input.id = "name";
  Object.assign(input, { type: "text", maxLength: 10, autocomplete: "off", spellcheck: false,
                         placeholder: "Tap here to type your name" });
  input.setAttribute("autocapitalize", "off");
  input.setAttribute("enterkeyhint", "done");
  input.setAttribute("aria-label", "Your name");
  let typed = [];
  let held = "";  // the name as the game last said it holds it
  function showHeld() {
    if (input.value !== held) input.value = held;
    typed = Array.from(held);
  }
  input.addEventListener("input", () => {
    const now = Array.from(input.value);
    let same = 0;
    while (same < typed.length && typed[same] === now[same]) ++same;
    for (let i = typed.length; i > same; --i) tap("Backspace");
    for (const c of now.slice(same)) if (touch.game) touch.game._bloxen_char(c.codePointAt(0));
    typed = now;
    // The game has taken them by the next task; what it refused goes from the input then.
    setTimeout(showHeld);
  });
  input.addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return;
    e.preventDefault();
    tap("Enter");
  });

  touch.textTyped = (text) => {
    held = text;
    showHeld();
  };

  body.append(...pads);
  document.getElementById("side").prepend(input);
  touch.pads = pads;
  touch.typesHere = (element) => !!element && (element === input || !!element.closest(".pad"));

  // A tap on the picture: any key for the screens that wait for one; while a name is typed,
  // it brings the keyboard back.
  canvas.addEventListener("pointerdown", (e) => {
    if (e.pointerType !== "touch") return;
    e.preventDefault();
    if (touch.typing) input.focus();
    else tap("Enter");
  });
  // The click that follows the tap would give the canvas the focus the name input has. Caught
  // first (capture): page.js, which gives the canvas the focus at a click, listened before this
  // file came.
  canvas.addEventListener("click", (e) => { if (touch.typing) e.stopImmediatePropagation(); }, true);

  // No pull-to-refresh or scrolling while the controls are up, where touch-action is not enough;
  // only the page's controls scroll, in their room, when they outgrow it.
  document.addEventListener("touchmove", (e) => {
    if (touch.shown && !e.target.closest("#side")) e.preventDefault();
  }, { passive: false });

  function show(shown) {
    if (shown === touch.shown) return;
    touch.shown = shown;
    body.classList.toggle("touch", shown);
    body.classList.toggle("typing", touch.typing && shown);
    window.dispatchEvent(new Event("resize"));
  }

  // The game reads a name (on) or has it (off).
  function textEntry(on) {
    if (on === touch.typing) return;
    touch.typing = on;
    held = "";
    showHeld();
    body.classList.toggle("typing", on && touch.shown);
    if (on && touch.shown) {
      input.focus();
    } else if (!on && document.activeElement === input) {
      input.blur();
      canvas.focus();
    }
    window.dispatchEvent(new Event("resize"));
  }

  // A real key hides the controls; a touch brings them back.
  window.addEventListener("keydown", (e) => { if (e.isTrusted && e.target !== input) show(false); }, true);
  // A touch on anything but a control (the gaps between the keys, the page's text) leaves the
  // focus where it is: the game would pause at its loss.
  window.addEventListener("pointerdown", (e) => {
    if (e.pointerType !== "touch") return;
    show(true);
    if (!e.target.closest("button, input")) e.preventDefault();
  }, true);

  touch.textEntry = textEntry;
  // Named before it shows: the layout it asks for looks for it.
  window.bloxenTouch = touch;
  show(navigator.maxTouchPoints > 0);
})();
