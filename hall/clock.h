// The wall clock the hall judges tickets and days by. Tests give a file that holds the time
// instead, so a late submission needs no sleep.
#pragma once

#include <cstdint>
#include <string>

namespace hall {

class Clock {
  public:
    explicit Clock(std::string file = {}) : file_(std::move(file)) {}
    std::int64_t now_ms() const;

  private:
    std::string file_;
};

// The UTC day of a time ("2027-01-04"), the start of that day and of its week (Monday).
std::string utc_day(std::int64_t ms);
std::int64_t day_start_ms(std::int64_t ms);
std::int64_t week_start_ms(std::int64_t ms);
std::string iso_time(std::int64_t ms);

}  // namespace hall
