// A token bucket per client address: a burst, then a steady rate.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace hall {

class RateLimit {
  public:
    RateLimit(double per_second, double burst) : rate_(per_second), burst_(burst) {}
    // Takes one token of `client`'s bucket; false when it is empty.
    bool take(const std::string& client);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    const double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point pruned_{};
};

}  // namespace hall
