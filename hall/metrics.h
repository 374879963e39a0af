// The counters /metrics shows, in the Prometheus text format.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>

namespace hall {

enum class Outcome {
    kAccepted,
    kDuplicate,
    kMalformed,
    kTooLarge,
    kRefused,     // no finished game, not plausible, a bad recording
    kUnverified,  // the verifier crashed, looped or ran out of memory
    kRateLimited,
    kBusy,
    kUnavailable,  // the store could not be reached
    kCount
};

class Metrics {
  public:
    void submission(Outcome outcome) { ++outcomes_[std::size_t(outcome)]; }
    void verification(double seconds);
    void request() { ++requests_; }
    // The gauges are read when the page is made: the queue, the verifiers at work.
    std::string text(int queued, int verifying) const;

  private:
    static constexpr std::array<double, 8> kBounds = {0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 5};
    std::array<std::atomic<long>, std::size_t(Outcome::kCount)> outcomes_{};
    std::array<std::atomic<long>, kBounds.size()> buckets_{};
    std::atomic<long> verifications_{0}, requests_{0};
    std::atomic<long> verify_micros_{0};
};

}  // namespace hall
