// Ranking and name entry driven by any key sequence: the score goes to its place, the names
// hold none of the codes the file cannot keep, the table stays in order, and it saves and
// loads again unchanged.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/rows.h"
#include "fuzz/check.h"
#include "highscore/ranking.h"
#include "highscore/table.h"
#include "highscore/table_text.h"
#include "platform/backend.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

// Input: the score (4 bytes), the ten points of the table before (4 bytes each, put in
// order), then keystrokes of two bytes each (scan code, character); Enter once they run out.
class FuzzKeys final : public Backend {
  public:
    FuzzKeys(const std::uint8_t* keys, std::size_t size) : keys_(keys), size_(size) {}
    void present(Frame& frame) override { frame.clear_damage(); }
    void wait_for_keys(bool) override {
        if (at_ + 2 <= size_) {
            keyboard::push(keyboard::word(keys_[at_], keys_[at_ + 1]));
            at_ += 2;
        } else {
            keyboard::push(keyboard::word(28, 13));
        }
    }
    void delay(unsigned) override {}
    std::int32_t bios_ticks() override { return 0; }
    void tone(unsigned) override {}
    std::uint32_t time_seed() override { return 0; }

  private:
    const std::uint8_t* keys_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::int32_t take32(const std::uint8_t* data, std::size_t size, std::size_t* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i, ++*at) v = v << 8 | (*at < size ? data[*at] : 0);
    return std::int32_t(v);
}

constexpr const char* kOldNames[10] = {"ABCDEFGHIJ", "B", "",  "NONAME", "E",
                                       "F;G",        "7", "H", "I",      "J"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    punkte = take32(data, size, &at);
    std::int32_t before[10];
    for (std::int32_t& p : before) p = take32(data, size, &at);
    std::sort(before, before + 10, [](std::int32_t a, std::int32_t b) { return a > b; });
    for (int i = 0; i < 10; ++i) {
        std::memset(scores[i].name, 0, sizeof scores[i].name);
        std::strcpy(scores[i].name, kOldNames[i]);
        scores[i].points = before[i];
    }

    install_backend(
        std::make_unique<FuzzKeys>(data + std::min(at, size), size - std::min(at, size)));
    keyboard::reset();
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    refreshhighscores();

    // Where the score belongs: below every entry with as many points, if above the tenth.
    std::int32_t expected[11];
    std::copy(before, before + 10, expected);
    int place = 10;
    if (punkte > before[9]) {
        place = 0;
        while (before[place] >= punkte) ++place;
        std::copy_backward(before + place, before + 9, expected + 10);
        expected[place] = punkte;
    }
    for (int i = 0; i < 10; ++i) {
        CHECK(scores[i].points == expected[i]);
        CHECK(i == 0 || scores[i - 1].points >= scores[i].points);
        CHECK(std::memchr(scores[i].name, 0, sizeof scores[i].name) != nullptr);
        CHECK(std::strpbrk(scores[i].name, "\n\r\x1a:") == nullptr);
        if (i == place) {
            CHECK(scores[i].name[0] != 0);  // something typed, or NONAME
        } else {
            CHECK(std::strcmp(scores[i].name, kOldNames[i < place ? i : i - 1]) == 0);
        }
    }

    char saved[table_text::kMaxTableBytes];
    const std::size_t saved_size = table_text::format_table(scores, saved);
    score loaded[10] = {};
    table_text::read_table({saved, saved_size}, loaded);
    for (int i = 0; i < 10; ++i) {
        CHECK(std::strcmp(scores[i].name, loaded[i].name) == 0);
        CHECK(scores[i].points == loaded[i].points);
    }
    return 0;
}
