"use strict";
// A gamepad stands for keys as on the desktop, by the program's own table (keys/key_pad.h,
// read through web_keys.cpp once the program runs): the d-pad and the left stick are the arrow
// keys, A and Start are Space, Back is Escape, X is Enter and B Backspace, the shoulders the
// speed keys. Each change is a key event on the canvas (page.js hands over how it sends one),
// so the game's own key rules (repeat, pause) apply.
(() => {
  // The browser's standard layout has 17 buttons; its left stick's axes 1 and 0 lean as its
  // d-pad, buttons 12 and 13 (up, down) and 14 and 15 (left, right).
  const kButtons = 17;
  const kStick = [[1, 12, 13], [0, 14, 15]];  // [axis, button of its side below 0, above]

  window.bloxenPads = (sendKey) => {
    let codes = null;  // the key code of each button, null for none
    let deadZone = 1;  // of an axis' full lean
    const held = new Set();  // "pad code" of each key held
    function padKey(pad, code, down) {
      const name = pad + " " + code;
      if (held.has(name) === down) return;
      if (down) held.add(name); else held.delete(name);
      sendKey(down, code);
    }
    let polling = false;
    function pollPads() {
      const pads = [...navigator.getGamepads()].filter((pad) => pad);
      for (const pad of codes ? pads : []) {
        const down = new Set();
        codes.forEach((code, i) => code && pad.buttons[i] && pad.buttons[i].pressed && down.add(code));
        for (const [axis, less, more] of kStick) {
          const lean = pad.axes[axis] || 0;
          if (Math.abs(lean) >= deadZone) down.add(codes[lean < 0 ? less : more]);
        }
        for (const code of new Set(codes)) if (code) padKey(pad.index, code, down.has(code));
      }
      polling = pads.length > 0;
      if (polling) requestAnimationFrame(pollPads);
    }
    window.addEventListener("gamepadconnected", () => {
      if (!polling) requestAnimationFrame(pollPads);
      polling = true;
    });
    // Whatever a pad held is let go when it goes.
    window.addEventListener("gamepaddisconnected", (e) => {
      for (const code of new Set(codes)) if (code) padKey(e.gamepad.index, code, false);
    });

    return {
      // The table from the running program, once: every program has the same.
      learn(game) {
        if (codes) return;
        const text = (at) => String.fromCharCode(...game.HEAPU8.subarray(at, game.HEAPU8.indexOf(0, at)));
        codes = Array.from({ length: kButtons }, (_, i) => {
          const at = game._bloxen_pad_code(i);
          return at ? text(at) : null;
        });
        deadZone = game._bloxen_pad_dead_zone() / 32767;
      },
    };
  };
})();
