// The hall of fame as a page: rendered here, every stored text escaped, no script at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hall/store.h"

namespace hall {

std::string escape_html(std::string_view text);
// 12300 as "12,300".
std::string grouped(std::int64_t n);

struct HallView {
    Period period = Period::kAll;
    int live = -1;                     // as Store::top
    std::string day;                   // the UTC day shown for day, week and challenge
    std::int64_t challenge_seed = -1;  // -1: not drawn yet today
};

std::string hall_page(const HallView& view, const std::vector<Entry>& entries);
extern const char* const kHallCss;

}  // namespace hall
