"use strict";
// Where the picture and the page's controls go. The picture gets the largest whole multiple
// of 640x480 device pixels that fits beside or below the controls, every VGA pixel a k x k
// block of device pixels; where not even 1x fits, it is scaled down to fit, whole. Its size
// and place follow from the window and the device's kind alone (touch or not, known at the
// start): the controls (#side, and whatever else is put in it) have a fixed room beside it or
// below it, never over it, and stand in whatever room the picture leaves, so a note, a
// button shown or a wrapped row never moves the picture. On a touch screen the on-screen keys
// (touch.js) have room of their own, kept for them when a keyboard puts them away.
window.bloxenLayout = (() => {
  const frame = document.getElementById("frame");
  const canvas = document.getElementById("screen");
  const side = document.getElementById("side");
  const kWidth = 640;
  const kHeight = 480;
  const kSideWidth = 260;  // CSS px of the controls beside the picture
  // CSS px of the controls below the picture besides the line of keys (which wraps with the
  // width, so it is measured): their padding, a row of buttons and a status line (page.css).
  const kBelowControls = 76;
  // On a touch screen (page.css): a column of keys either side of a wide picture, the taller
  // pad below a tall one, and a row of thumb-tall buttons below the picture; past those the
  // controls scroll in their room.
  const kPadColumn = 180;
  const kPadsHeight = 250;
  const kTouchControls = 62;
  const touchKind = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;

  // The smallest whole number of CSS px that is also a whole number of device px. Boxes on
  // this grid are copied to the screen pixel for pixel; elsewhere (a third of a CSS px at a
  // ratio of 3) the browser stretches them by a column.
  function gridOf(ratio) {
    let step = 1;
    while (step < 64 && Math.abs(step * ratio - Math.round(step * ratio)) > 1e-6) ++step;
    return step;
  }

  // The canvas for a space of w x h CSS px: the picture's scale `k` (a whole number, or
  // below 1 a fraction of 1x) and the canvas box in CSS px. At a whole scale the box lies on
  // the grid and holds the device pixels themselves: the picture, and a sliver of black to
  // the right and below where 640k device px is no whole number of grid steps.
  function fit(w, h, ratio, grid) {
    const k = Math.floor(Math.min(w * ratio / kWidth, h * ratio / kHeight));
    if (k < 1) {
      const f = Math.max(0, Math.min(w / kWidth, h / kHeight));
      return { k: f * ratio, w: kWidth * f, h: kHeight * f };
    }
    const box = (device) => Math.ceil(device / ratio / grid - 1e-6) * grid;
    return { k, w: box(kWidth * k), h: box(kHeight * k) };
  }

  // How tall the line of keys is at `width` CSS px.
  function keysHeight(width) {
    side.style.width = width + "px";
    return document.getElementById("keys").offsetHeight;
  }

  // With the on-screen keys: on a wide screen a column of them on either side of the picture,
  // the controls below it; on a tall one the controls and then the keys below it, the keys at
  // the bottom for the thumbs. The picture takes the rest at a whole multiple from 2x up;
  // where it would take less than a third of the rest, as 1x on a phone, it fills the rest
  // instead.
  function touchPlan(w, h, ratio, grid, snap, touch) {
    const wide = w > h;
    const roomWidth = wide ? w - 2 * kPadColumn : w;
    const roomHeight = h - (wide ? 0 : kPadsHeight) - kTouchControls;
    let size = fit(roomWidth, roomHeight, ratio, grid);
    if (size.k < 2 && 3 * size.w * size.h < roomWidth * roomHeight) {
      const f = Math.max(0, Math.min(roomWidth / kWidth, roomHeight / kHeight));
      size = { k: f * ratio, w: kWidth * f, h: kHeight * f };
    }
    const left = (wide ? kPadColumn : 0) + snap((roomWidth - size.w) / 2);
    const top = wide ? snap((roomHeight - size.h) / 2) : 0;
    const padWidth = wide ? kPadColumn : Math.floor(w / 2);
    (touch ? touch.pads : []).forEach((pad, i) => {
      pad.style.width = padWidth + "px";
      pad.style.left = (wide ? i * (w - padWidth) : i * padWidth) + "px";
      pad.style.top = (wide ? (h - pad.offsetHeight) / 2 : h - kPadsHeight) + "px";
    });
    const sideTop = top + size.h;
    return { how: "touch", size, left, top,
             side: { left: wide ? kPadColumn : 0, top: sideTop, width: roomWidth,
                     height: h - (wide ? 0 : kPadsHeight) - sideTop } };
  }

  // Without them: beside on a wide screen when that is as large, below otherwise. Where the
  // whole window gives a whole step more, the picture takes it and the controls go below it,
  // past the window's bottom (the page scrolls to them): never over the picture, whose rows
  // down to the well's floor hold the game's cells and text.
  function plan(w, h, ratio, grid, snap) {
    const beside = fit(w - kSideWidth, h, ratio, grid);
    const below = fit(w, h - keysHeight(w) - kBelowControls, ratio, grid);
    const whole = fit(w, h, ratio, grid);
    let how = beside.k > below.k || (beside.k === below.k && w > h) ? "beside" : "below";
    let size = how === "beside" ? beside : below;
    if (whole.k >= 1 && Math.floor(whole.k) > Math.floor(size.k)) {
      how = "under";
      size = whole;
    }
    const left = snap(((how === "beside" ? w - kSideWidth : w) - size.w) / 2);
    const top = how === "beside" ? snap((h - size.h) / 2) : 0;
    const sideBox = how === "beside" ? { left: left + size.w, top, width: kSideWidth }
      : { left: 0, top: top + size.h, width: w };
    return { how, size, left, top, side: sideBox };
  }

  let k = 1;  // device px to a VGA pixel in the canvas
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const grid = gridOf(ratio);
    const snap = (css) => Math.max(0, Math.floor(css / grid) * grid);
    const w = document.documentElement.clientWidth;
    const h = window.innerHeight;
    const touch = window.bloxenTouch;
    const { how, size, left, top, side: sideBox } =
      (touchKind ? touchPlan : plan)(w, h, ratio, grid, snap, touch);
    const crisp = Number.isInteger(size.k);
    frame.style.left = left + "px";
    frame.style.top = top + "px";
    canvas.style.width = size.w + "px";
    canvas.style.height = size.h + "px";
    const backing = crisp ? [Math.round(size.w * ratio), Math.round(size.h * ratio)]
                          : [kWidth, kHeight];
    if (canvas.width !== backing[0] || canvas.height !== backing[1] || k !== (crisp ? size.k : 1)) {
      k = crisp ? size.k : 1;
      canvas.width = backing[0];
      canvas.height = backing[1];
      context = null;
      draw(null, 0, 0, kWidth, kHeight);
    }
    side.style.width = sideBox.width + "px";
    side.style.left = sideBox.left + "px";
    side.style.top = sideBox.top + "px";
    side.style.maxHeight = sideBox.height ? sideBox.height + "px" : "";
    layout.how = how;
    layout.k = size.k;
    layout.placed = `${w}x${h}@${ratio}`;
  }

  // The game's picture: each rectangle the game drew goes into a 640x480 copy, and from
  // there, each pixel a k x k block, into the canvas.
  const picture = document.createElement("canvas");
  picture.width = kWidth;
  picture.height = kHeight;
  const pictureContext = picture.getContext("2d", { alpha: false });
  let context = null;
  function draw(image, x, y, w, h) {
    if (image) pictureContext.putImageData(image, 0, 0, x, y, w, h);
    if (!context) {
      context = canvas.getContext("2d", { alpha: false });
      context.imageSmoothingEnabled = false;
    }
    context.drawImage(picture, x, y, w, h, x * k, y * k, w * k, h * k);
  }

  // What the last placing gave, for the tests: how the controls stand, the scale, the room;
  // and the device's kind, for the page.
  const layout = { place, draw, how: "", k: 0, placed: "", touch: touchKind };
  window.addEventListener("resize", place);
  // A change of zoom or screen changes the ratio, sometimes without a resize.
  (function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => { place(); watchRatio(); }, { once: true });
  })();
  place();
  return layout;
})();
