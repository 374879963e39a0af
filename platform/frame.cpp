#include "platform/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"

Frame screen_frame;

void Frame::fill(const Rect& r, std::uint8_t colour) {
    for (int y = r.top; y <= r.bottom; ++y) {
        std::memset(&pixels_[y * kScreenWidth + r.left], colour, std::size_t(r.width()));
    }
    damage(r);
}

void Frame::fill_row(int left, int right, int y, std::uint8_t colour) {
    std::memset(&pixels_[y * kScreenWidth + left], colour, std::size_t(right - left + 1));
}

void Frame::clear(std::uint8_t colour) {
    pixels_.fill(colour);
    damage_all();
}

void Frame::set_background(int colour) {
    if (colour == background_) return;
    background_ = colour;
    damage_all();
}

namespace {

long area(const Rect& r) {
    return long(r.width()) * r.height();
}

}  // namespace

void Frame::add_damage(const Rect& r) {
    // Runs of lines (backgrounds, flanks) arrive one after another: grow the last rectangle
    // while that costs little, so a screen painted line by line stays a handful of rectangles.
    if (damage_count_ > 0) {
        Rect& last = damage_[damage_count_ - 1];
        const Rect merged = unite(last, r);
        if (area(merged) <= area(last) + area(r) + 64) {
            last = merged;
            return;
        }
    }
    if (damage_count_ == kMaxDamage) {
        Rect all = damage_[0];
        for (int i = 1; i < damage_count_; ++i) all = unite(all, damage_[i]);
        damage_[0] = unite(all, r);
        damage_count_ = 1;
        return;
    }
    damage_[damage_count_++] = r;
}

std::uint32_t Frame::rgb(int x, int y) const {
    return shown_rgb(at(x, y), background_);
}
