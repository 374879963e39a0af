// Putting the frame on the window's pixels: only the damaged rectangles are converted through
// the palette and scaled (nearest neighbour, each source row converted once and copied), so a
// present costs what changed, not the window's size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/backends/desktop/desktop_host.h"
#include "platform/backends/desktop/desktop_overlay.h"
#include "platform/frame.h"

namespace desktop {

// The largest picture that fits an area: a whole multiple of 640x480 keeps the pixels crisp;
// an area smaller than that still gets all of it, in 4:3.
OutRect picture_size(int width, int height);
// The window's first size in an area of that size: `scale` times the screen where that fits
// (0: none asked), else the largest whole multiple that fits; where not even 1x fits, the
// largest 4:3 fit, half the screen's size at least (the window's least size).
OutRect window_size(int width, int height, int scale = 0);
// The area windows may take: `usable`, or where the system does not tell it apart from the
// `whole` output (Wayland tells no client) the whole less room for a panel and a title bar.
OutRect room_for_windows(const OutRect& whole, const OutRect& usable);
// Where the picture goes in an output of that size, centred, with black borders around it.
OutRect picture_place(int width, int height);
// The output pixels that show the frame's pixels `r` when the picture is at `place`.
OutRect scaled(const Rect& r, const OutRect& place);

class Presenter {
  public:
    static constexpr int kMaxRects = Frame::kMaxDamage;

    // Draws the frame's damage onto `canvas`, or the whole canvas (borders too) when `full`,
    // with the overlay over it (a panel shows the picture darkened), drawn here and never
    // into the frame. Returns the parts of the canvas that changed; the frame's damage is
    // left to the caller.
    std::span<const OutRect> draw(const Frame& frame, const Canvas& canvas, bool full,
                                  const Overlay& overlay);

  private:
    void make_palette(const Frame& frame, const PixelFormat& format, bool dimmed);
    void place_on(const Canvas& canvas);
    OutRect convert(const Frame& frame, const Canvas& canvas, const Rect& r);
    template <int kBytes>
    void convert_rows(const Frame& frame, const Canvas& canvas, const Rect& r, const OutRect& o);

    std::array<std::uint32_t, kColourCount> lut_{};
    int lut_background_ = -1;
    bool lut_dimmed_ = false;
    Overlay overlay_{};
    PixelFormat lut_format_{};
    OutRect place_{};
    int canvas_width_ = -1, canvas_height_ = -1;
    // Source column of each output column of the picture.
    std::vector<std::uint16_t> column_of_;
    std::array<OutRect, kMaxRects + 1> sent_{};  // the damage, and the notice over it
};

}  // namespace desktop
