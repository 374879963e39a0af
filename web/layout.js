"use strict";
// Where the picture and the page's controls go. The picture gets the largest whole multiple
// of 640x480 device pixels that fits beside or below the controls (every VGA pixel a k x k
// block of device pixels, placed on the device-pixel grid); where not even 1x fits, it is
// scaled down to fit, whole. The controls (#side, and whatever else is put in it) go where
// they leave the picture the most room: beside it, below it, or over its lower border when
// either would cost a whole scale step.
window.bloxenLayout = (() => {
  const frame = document.getElementById("frame");
  const canvas = document.getElementById("screen");
  const side = document.getElementById("side");
  const kWidth = 640;
  const kHeight = 480;
  const kSideWidth = 260;  // CSS px of the controls beside the picture

  // The picture's size in CSS px for a space of w x h CSS px: `k` whole device-pixel steps,
  // or below 1 a fraction of 1x.
  function fit(w, h, ratio) {
    const k = Math.floor(Math.min(w * ratio / kWidth, h * ratio / kHeight));
    if (k >= 1) return { k, w: kWidth * k / ratio, h: kHeight * k / ratio };
    const f = Math.max(0, Math.min(w / kWidth, h / kHeight));
    return { k: f * ratio, w: kWidth * f, h: kHeight * f };
  }

  // How tall the controls are at `width` CSS px.
  function sideHeight(width) {
    side.style.width = width + "px";
    return side.offsetHeight;
  }

  // On the device-pixel grid, so the picture's blocks start where device pixels do.
  function snap(css, ratio) {
    return Math.round(css * ratio) / ratio;
  }

  function place() {
    const ratio = window.devicePixelRatio || 1;
    const w = document.documentElement.clientWidth;
    const h = window.innerHeight;
    const belowHeight = sideHeight(w);
    const beside = fit(w - kSideWidth, h, ratio);
    const below = fit(w, h - belowHeight, ratio);
    const whole = fit(w, h, ratio);
    // Beside on a wide screen when that is as large, below otherwise.
    let how = beside.k > below.k || (beside.k === below.k && w > h) ? "beside" : "below";
    let size = how === "beside" ? beside : below;
    if (Math.floor(whole.k) > Math.floor(size.k) && whole.k >= 1) {
      how = "over";
      size = whole;
    }
    const left = how === "beside" ? snap((w - kSideWidth - size.w) / 2, ratio)
                                  : snap((w - size.w) / 2, ratio);
    const top = how === "below" ? 0 : snap((h - size.h) / 2, ratio);
    frame.style.left = left + "px";
    frame.style.top = top + "px";
    canvas.style.width = size.w + "px";
    canvas.style.height = size.h + "px";
    side.classList.toggle("over-picture", how === "over");
    if (how === "beside") {
      side.style.width = kSideWidth + "px";
      side.style.left = left + size.w + "px";
      side.style.top = top + "px";
    } else {
      side.style.width = w + "px";
      side.style.left = "0px";
      side.style.top = (how === "below" ? top + size.h : h - belowHeight) + "px";
    }
    layout.how = how;
    layout.k = size.k;
  }

  const layout = { place, how: "", k: 0 };
  window.addEventListener("resize", place);
  // A change of zoom or screen changes the ratio, sometimes without a resize.
  (function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => { place(); watchRatio(); }, { once: true });
  })();
  place();
  return layout;
})();
