#include "platform/glyph_cache.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/draw_state.h"
#include "platform/font.h"

namespace glyph_cache {
namespace {

constexpr int kSizes = 10;
// Room for every character of the game's eight text styles several times over.
constexpr int kPoolPixels = 1 << 16;

enum State : std::uint8_t { Unknown, Cached, TooBig };

struct Slot {
    State state = Unknown;
    Glyph glyph{};
};

std::array<std::int32_t, kPoolPixels> pool;
// Offsets of a glyph that fit in the cache, whose box stays below this from the pen.
constexpr int kMaxReach = 127;
int pool_used = 0;
std::array<std::array<std::array<Slot, 256>, kSizes>, 3> slots;

int font_index(int font) {
    return font == 1 ? 0 : font == 4 ? 1 : 2;
}

// Steps the strokes into the pool, relative to the pen at (0, 0).
class Collector final : public font::StrokeSink {
  public:
    explicit Collector(int first) : end_(first) {}

    void segment(int x1, int y1, int x2, int y2) override {
        step_line(x1, y1, x2, y2, [this](int x, int y) {
            if (std::abs(x) > kMaxReach || std::abs(y) > kMaxReach || end_ == kPoolPixels) {
                fits_ = false;
                return;
            }
            pool[std::size_t(end_++)] = y * kScreenWidth + x;
            box_ = any_ ? unite(box_, Rect{x, y, x, y}) : Rect{x, y, x, y};
            any_ = true;
        });
    }

    bool fits() const { return fits_; }
    int end() const { return end_; }
    const Rect& box() const { return box_; }

  private:
    int end_;
    bool fits_ = true;
    bool any_ = false;
    Rect box_{0, 0, -1, -1};
};

// Shell's sort of a glyph's offsets, a few hundred at most and sorted once: far less code in
// the page than std::sort's.
void sort_offsets(std::int32_t* first, std::int32_t* last) {
    const std::ptrdiff_t n = last - first;
    for (std::ptrdiff_t gap = n / 2; gap > 0; gap /= 2) {
        for (std::ptrdiff_t i = gap; i < n; ++i) {
            const std::int32_t offset = first[i];
            std::ptrdiff_t j = i;
            for (; j >= gap && first[j - gap] > offset; j -= gap) first[j] = first[j - gap];
            first[j] = offset;
        }
    }
}

void fill(Slot& slot, int font, int size, unsigned char code) {
    Collector collect(pool_used);
    const int advance = font::stroke_glyph(font, size, 0, 0, code, collect);
    if (!collect.fits()) {
        slot.state = TooBig;
        return;
    }
    // A pixel that several strokes cross is written once; within the reach, each offset
    // stands for one pixel.
    std::int32_t* first = pool.data() + pool_used;
    sort_offsets(first, pool.data() + collect.end());
    std::int32_t* last = std::unique(first, pool.data() + collect.end());
    const Rect& box = collect.box();
    slot.glyph = {std::uint32_t(pool_used), std::uint16_t(last - first), std::int16_t(advance),
                  std::int8_t(box.left),    std::int8_t(box.top),        std::int8_t(box.right),
                  std::int8_t(box.bottom)};
    slot.state = Cached;
    pool_used += int(last - first);
}

}  // namespace

const std::int32_t* pixels(const Glyph& glyph) {
    return pool.data() + glyph.first;
}

const Glyph* lookup(int font, int size, unsigned char code) {
    if (!font::is_stroke_font(font) || size < 1 || size > kSizes) return nullptr;
    Slot& slot = slots[std::size_t(font_index(font))][std::size_t(size - 1)][code];
    if (slot.state == Unknown) fill(slot, font, size, code);
    return slot.state == Cached ? &slot.glyph : nullptr;
}

}  // namespace glyph_cache
