/*
 * Gives the time in milliseconds since 1970 and finds the UTC day and week it falls in, rounding
 * down so times before 1970 work too.
 */
#include "hall/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace hall {

std::int64_t Clock::now_ms() const {
    if (!file_.empty()) {
        // The file is read at each call, so rewriting it moves the time; if no number can be read,
        // the system clock answers.
        std::ifstream in(file_);
        std::int64_t ms = 0;
        if (in >> ms) return ms;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
constexpr std::int64_t kDay = 86400000;
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // Plain division rounds toward zero; for a = -1 and b = 1000 this gives -1, not 0. b must be
    // positive.
    return a / b - (a % b < 0);
}
}  // namespace

std::int64_t day_start_ms(std::int64_t ms) {
    return floor_div(ms, kDay) * kDay;
}

// 1970-01-01 was a Thursday: Mondays are 4 days on from it.
std::int64_t week_start_ms(std::int64_t ms) {
    std::int64_t days = floor_div(ms, kDay);
    // Day 4 gives 0 and starts its own week; day 0 gives 3, so its week starts at day -3.
    return (days - ((days + 3) % 7 + 7) % 7) * kDay;
}

std::string utc_day(std::int64_t ms) {
    return iso_time(ms).substr(0, 10);
}

std::string iso_time(std::int64_t ms) {
    std::time_t t = std::time_t(floor_div(ms, 1000));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace hall
