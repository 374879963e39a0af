// The one 640x480 picture of colour indices that every backend presents.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/hardware.h"

// Inclusive pixel rectangle.
struct Rect {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The part of `r` on the screen; empty (right < left or bottom < top) when none is.
inline Rect clip_to_screen(const Rect& r) {
    return {r.left > 0 ? r.left : 0, r.top > 0 ? r.top : 0,
            r.right < kScreenWidth - 1 ? r.right : kScreenWidth - 1,
            r.bottom < kScreenHeight - 1 ? r.bottom : kScreenHeight - 1};
}

// The smallest rectangle holding both.
inline Rect unite(const Rect& a, const Rect& b) {
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

class Frame {
  public:
    static constexpr int kMaxDamage = 32;

    std::uint8_t at(int x, int y) const { return pixels_[y * kScreenWidth + x]; }
    const std::uint8_t* pixels() const { return pixels_.data(); }

    // Callers clip first; these trust their coordinates.
    void plot(int x, int y, std::uint8_t colour) { pixels_[y * kScreenWidth + x] = colour; }
    std::uint8_t* pixel(int x, int y) { return &pixels_[y * kScreenWidth + x]; }
    void fill(const Rect& r, std::uint8_t colour);
    // One row from left to right, both included, without recording damage.
    void fill_row(int left, int right, int y, std::uint8_t colour);
    void clear(std::uint8_t colour);

    // Colour 0 is shown as this colour; changing it changes every such pixel at once.
    int background() const { return background_; }
    void set_background(int colour);

    // Rectangles changed since the backend last presented.
    void damage(const Rect& r) {
        // Most calls fall inside or just extend the last rectangle (a screen painted line by
        // line): that case stays inline.
        if (damage_count_ > 0) {
            Rect& last = damage_[damage_count_ - 1];
            if (r.left >= last.left && r.right <= last.right && r.top >= last.top &&
                r.bottom <= last.bottom) {
                return;
            }
        }
        add_damage(r);
    }
    void damage_all() { damage({0, 0, kScreenWidth - 1, kScreenHeight - 1}); }
    std::span<const Rect> damaged() const { return {damage_.data(), std::size_t(damage_count_)}; }
    bool dirty() const { return damage_count_ > 0; }
    void clear_damage() { damage_count_ = 0; }

    // 0xRRGGBB as the pixel shows now.
    std::uint32_t rgb(int x, int y) const;

  private:
    void add_damage(const Rect& r);

    std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
    std::array<Rect, kMaxDamage> damage_{};
    int damage_count_ = 0;
    int background_ = 0;
};

extern Frame screen_frame;
