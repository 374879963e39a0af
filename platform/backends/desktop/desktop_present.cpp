/*
 * Turns a frame of palette indices into canvas pixels and reports which rectangles of the canvas
 * were written. Each draw first settles where the picture sits and brings the colour table up to
 * date, then either repaints the whole canvas or converts the damaged rectangles, with the panel
 * or notice laid on top. Placement, column table and colour table are kept between draws and
 * remade when what they were built from changes. The rounding in scaled() has to agree with that
 * of the conversion loops, or the edges of a damaged part would stay stale.
 */
#include "platform/backends/desktop/desktop_present.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/font.h"
#include "platform/palette.h"

namespace desktop {

OutRect picture_size(int width, int height) {
    const int scale = std::min(width / kScreenWidth, height / kScreenHeight);
    if (scale >= 1) return {0, 0, kScreenWidth * scale, kScreenHeight * scale};
    // Below 1x either side may be the limit: 736x416 gives min(736, 554) = 554 and a height of
    // 415. The max with 0 keeps a negative area from giving a negative size.
    const int w = std::max(0, std::min(width, height * 4 / 3));
    return {0, 0, w, w * 3 / 4};
}

OutRect window_size(int width, int height, int scale) {
    if (scale >= 1 && kScreenWidth * scale <= width && kScreenHeight * scale <= height)
        return {0, 0, kScreenWidth * scale, kScreenHeight * scale};
    // Where not even 1x fits (an 800x480 or 640x480 screen), the whole window on the screen
    // matters more than whole pixels: the largest 4:3 fit, down to the window's least size.
    const OutRect size = picture_size(width, height);
    if (size.w >= kScreenWidth / 2) return size;
    return {0, 0, kScreenWidth / 2, kScreenHeight / 2};
}

OutRect room_for_windows(const OutRect& whole, const OutRect& usable) {
    // A panel and a title bar of a usual desktop, each up to 32 pixels.
    constexpr int kRoom = 64;
    // A 1920x1080 output reported as wholly usable becomes 1856x1016, starting 32 pixels down.
    if (!(usable == whole)) return usable;
    return {whole.x, whole.y + kRoom / 2, whole.w - kRoom, whole.h - kRoom};
}

OutRect picture_place(int width, int height) {
    const OutRect size = picture_size(width, height);
    return {(width - size.w) / 2, (height - size.h) / 2, size.w, size.h};
}

namespace {

// The first output pixel of the picture whose source pixel is at or after `source`.
int first_output(int source, int extent, int source_extent) {
    // Rounds up, to match the rounding down that picks the source pixel of an output pixel. In a
    // picture 554 wide, source columns 7 and 8 both start at output 7, which shows column 8;
    // column 7 is not shown at all.
    return (source * extent + source_extent - 1) / source_extent;
}

}  // namespace

OutRect scaled(const Rect& r, const OutRect& place) {
    const int x0 = first_output(r.left, place.w, kScreenWidth);
    // The right edge is inclusive, so the end is where the next source pixel starts; neighbouring
    // rectangles then meet without gap or overlap.
    const int x1 = first_output(r.right + 1, place.w, kScreenWidth);
    const int y0 = first_output(r.top, place.h, kScreenHeight);
    const int y1 = first_output(r.bottom + 1, place.h, kScreenHeight);
    return {place.x + x0, place.y + y0, x1 - x0, y1 - y0};
}

void Presenter::make_palette(const Frame& frame, const PixelFormat& format, bool dimmed) {
    // draw() compares these with the current frame and canvas to tell when the table is out of
    // date.
    lut_background_ = frame.background();
    lut_dimmed_ = dimmed;
    lut_format_ = format;
    for (int i = 0; i < kColourCount; ++i) {
        // When dimmed, a quarter and an eighth of each channel are added, the masks dropping bits
        // shifted in from the channel above: 255 becomes 63 + 31 = 94.
        std::uint32_t rgb = shown_rgb(std::uint8_t(i), frame.background());
        // Dimmed to about three eighths, so the banner stands out.
        if (dimmed) rgb = ((rgb >> 2) & 0x3F3F3F) + ((rgb >> 3) & 0x1F1F1F);
        lut_[std::size_t(i)] = format.map(rgb);
    }
}

void Presenter::place_on(const Canvas& canvas) {
    if (canvas.width == canvas_width_ && canvas.height == canvas_height_) return;
    canvas_width_ = canvas.width;
    canvas_height_ = canvas.height;
    place_ = picture_place(canvas.width, canvas.height);
    // Indexed from the picture's left edge, not the canvas's.
    column_of_.resize(std::size_t(place_.w));
    for (int x = 0; x < place_.w; ++x)
        column_of_[std::size_t(x)] = std::uint16_t(x * kScreenWidth / place_.w);
}

namespace {

// Writes one pixel of `kBytes` bytes.
template <int kBytes>
inline void put(std::uint8_t* at, std::uint32_t value) {
    static_assert(std::endian::native == std::endian::little, "pixel bytes lowest first");
    std::memcpy(at, &value, kBytes);
}

std::uint8_t* pixel_at(const Canvas& canvas, int x, int y) {
    return canvas.pixels + std::ptrdiff_t(y) * canvas.pitch +
           std::ptrdiff_t(x) * canvas.bytes_per_pixel;
}

}  // namespace

template <int kBytes>
void Presenter::convert_rows(const Frame& frame, const Canvas& canvas, const Rect& r,
                             const OutRect& o) {
    const int scale = place_.w / kScreenWidth;
    // At a whole scale each source pixel is looked up once and repeated, without the column table.
    const bool whole = scale * kScreenWidth == place_.w && scale * kScreenHeight == place_.h;
    const std::size_t row_bytes = std::size_t(o.w) * kBytes;
    int last_source_row = -1;
    for (int y = o.y; y < o.y + o.h; ++y) {
        std::uint8_t* out = pixel_at(canvas, o.x, y);
        const int sy = (y - place_.y) * kScreenHeight / place_.h;
        // Rows that show the same source row are copies of the first.
        if (sy == last_source_row) {
            // The row above was written earlier in this same call, since last_source_row starts at
            // -1 and forces the first row to be converted.
            std::memcpy(out, out - canvas.pitch, row_bytes);
            continue;
        }
        last_source_row = sy;
        const std::uint8_t* in = frame.pixels() + sy * kScreenWidth;
        if (whole) {
            for (int sx = r.left; sx <= r.right; ++sx) {
                const std::uint32_t v = lut_[in[sx] & 15];
                for (int k = 0; k < scale; ++k, out += kBytes) put<kBytes>(out, v);
            }
        } else {
            const std::uint16_t* column = column_of_.data() + (o.x - place_.x);
            for (int x = 0; x < o.w; ++x, out += kBytes) put<kBytes>(out, lut_[in[column[x]] & 15]);
        }
    }
}

OutRect Presenter::convert(const Frame& frame, const Canvas& canvas, const Rect& damaged) {
    const Rect r = clip_to_screen(damaged);
    if (r.left > r.right || r.top > r.bottom) return {};
    // A shrunk picture can leave a thin rectangle with no output pixels.
    const OutRect o = scaled(r, place_);
    if (o.w <= 0 || o.h <= 0) return {};
    if (canvas.bytes_per_pixel == 3) {
        convert_rows<3>(frame, canvas, r, o);
    } else {
        convert_rows<4>(frame, canvas, r, o);
    }
    return o;
}

std::span<const OutRect> Presenter::draw(const Frame& frame, const Canvas& canvas, bool full,
                                         const Overlay& overlay) {
    if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0) return {};
    place_on(canvas);
    const bool dimmed = overlay.panel != Overlay::None;
    // A changed overlay needs a full repaint, because the old one's pixels still cover the
    // picture.
    full = full || !(overlay == overlay_);
    overlay_ = overlay;
    full = full || canvas.format != lut_format_;
    if (full || frame.background() != lut_background_ || dimmed != lut_dimmed_)
        make_palette(frame, canvas.format, dimmed);
    const PixelFormat& f = canvas.format;
    // Mapped directly rather than through the table, so dimming leaves the overlay's colours
    // alone.
    const Inks ink{f.map(0x000000), f.map(0xFFFFFF), f.map(0xFFFF55), f.map(0x000020)};
    if (full || dimmed) {
        const std::uint32_t black = canvas.format.map(0);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x)
                std::memcpy(pixel_at(canvas, x, y), &black, std::size_t(canvas.bytes_per_pixel));
        }
        convert(frame, canvas, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
        draw_panel(canvas, place_, overlay.panel, ink);
        draw_notice(canvas, place_, overlay.notice, ink);
        sent_[0] = {0, 0, canvas.width, canvas.height};
        return {sent_.data(), 1};
    }
    std::size_t count = 0;
    for (const Rect& r : frame.damaged()) {
        const OutRect o = convert(frame, canvas, r);
        // The limit leaves the last slot of sent_ free for the notice.
        if (o.w > 0 && o.h > 0 && count < kMaxRects) sent_[count++] = o;
    }
    // The picture changed under the notice: it goes over again.
    if (!overlay.notice.empty() && count > 0) {
        draw_notice(canvas, place_, overlay.notice, ink);
        OutRect n = notice_rect(place_, overlay.notice);
        // The far edges are taken before x and y are clamped: x = -5 with width 100 must end at
        // 95, not 100.
        const int right = std::min(canvas.width, n.x + n.w);
        const int bottom = std::min(canvas.height, n.y + n.h);
        n.x = std::max(0, n.x);
        n.y = std::max(0, n.y);
        n.w = right - n.x;
        n.h = bottom - n.y;
        if (n.w > 0 && n.h > 0) sent_[count++] = n;
    }
    // The span points into sent_, so the next draw overwrites it.
    return {sent_.data(), count};
}

}  // namespace desktop
