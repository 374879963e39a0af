"use strict";
// A gamepad stands for keys as on the desktop: the d-pad and the left stick are the arrow
// keys, A and Start are Space, Back is Escape, the right shoulder the faster key and the left
// the slower (as the US layout types them). Each change is a key event on the canvas (page.js
// hands over how it sends one), so the game's own key rules (repeat, pause) apply.
(() => {
  // code: [buttons, stick axis, side of it]
  const kPadKeys = {
    Space: [[0, 9]], Escape: [[8]], BracketRight: [[5]], Slash: [[4]],
    ArrowUp: [[12], 1, -1], ArrowDown: [[13], 1, 1], ArrowLeft: [[14], 0, -1],
    ArrowRight: [[15], 0, 1],
  };
  const kDeadZone = 12000 / 32767;

  window.bloxenPads = (sendKey) => {
    const held = new Set();  // "pad code" of each control held
    function padKey(pad, code, down) {
      const name = pad + " " + code;
      if (held.has(name) === down) return;
      if (down) held.add(name); else held.delete(name);
      sendKey(down, code);
    }
    let polling = false;
    function pollPads() {
      const pads = [...navigator.getGamepads()].filter((pad) => pad);
      for (const pad of pads) {
        const lean = (axis) => (Math.abs(pad.axes[axis] || 0) < kDeadZone ? 0 : Math.sign(pad.axes[axis]));
        for (const [code, [buttons, axis, side]] of Object.entries(kPadKeys)) {
          const pressed = buttons.some((i) => pad.buttons[i] && pad.buttons[i].pressed);
          padKey(pad.index, code, pressed || (side !== undefined && lean(axis) === side));
        }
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
      for (const code of Object.keys(kPadKeys)) padKey(e.gamepad.index, code, false);
    });
  };
})();
