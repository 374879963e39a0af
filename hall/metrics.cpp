/*
 * Counts what the hall does in atomic integers and renders them as one page of Prometheus text.
 * Callers may add from several threads without a lock, and text() only reads. The two gauges are
 * not kept here: the caller passes their values in for each page.
 */
#include "hall/metrics.h"

#include <cstdio>

namespace hall {

namespace {
// In the order of Outcome, since text() picks a name by its index. The assertion below catches a
// missing name, not two swapped ones.
constexpr const char* kOutcomeNames[] = {"accepted",     "duplicate", "malformed",
                                         "too_large",    "refused",   "unverified",
                                         "rate_limited", "busy",      "unavailable"};
static_assert(std::size(kOutcomeNames) == std::size_t(Outcome::kCount));
}  // namespace

void Metrics::verification(double seconds) {
    ++verifications_;
    // Whole microseconds, so that the sum stays an integer counter: 0.5 s adds 500000, and text()
    // divides by 1e6 again.
    verify_micros_ += long(seconds * 1e6);
    // Cumulative, as Prometheus wants its buckets: 0.03 s counts in those from 0.05 up to 5, not
    // in 0.01 or 0.025. A run over 5 s enters none and shows only in +Inf.
    for (std::size_t i = 0; i < kBounds.size(); ++i)
        if (seconds <= kBounds[i]) ++buckets_[i];
}

std::string Metrics::text(int queued, int verifying) const {
    std::string t;
    char line[512];
    t += "# HELP bloxen_hall_submissions_total Submissions by outcome.\n"
         "# TYPE bloxen_hall_submissions_total counter\n";
    for (std::size_t i = 0; i < outcomes_.size(); ++i) {
        std::snprintf(line, sizeof line, "bloxen_hall_submissions_total{outcome=\"%s\"} %ld\n",
                      kOutcomeNames[i], outcomes_[i].load());
        t += line;
    }
    t += "# HELP bloxen_hall_verification_seconds Time of one run of the verifier.\n"
         "# TYPE bloxen_hall_verification_seconds histogram\n";
    for (std::size_t i = 0; i < kBounds.size(); ++i) {
        std::snprintf(line, sizeof line, "bloxen_hall_verification_seconds_bucket{le=\"%g\"} %ld\n",
                      kBounds[i], buckets_[i].load());
        t += line;
    }
    // +Inf covers every run, so it repeats the count.
    std::snprintf(line, sizeof line,
                  "bloxen_hall_verification_seconds_bucket{le=\"+Inf\"} %ld\n"
                  "bloxen_hall_verification_seconds_sum %.6f\n"
                  "bloxen_hall_verification_seconds_count %ld\n",
                  verifications_.load(), double(verify_micros_.load()) / 1e6,
                  verifications_.load());
    t += line;
    std::snprintf(line, sizeof line,
                  "# HELP bloxen_hall_queue_length Submissions waiting for a verifier.\n"
                  "# TYPE bloxen_hall_queue_length gauge\nbloxen_hall_queue_length %d\n"
                  "# HELP bloxen_hall_verifiers_busy Verifiers running now.\n"
                  "# TYPE bloxen_hall_verifiers_busy gauge\nbloxen_hall_verifiers_busy %d\n",
                  queued, verifying);
    t += line;
    std::snprintf(line, sizeof line,
                  "# HELP bloxen_hall_requests_total HTTP requests served.\n"
                  "# TYPE bloxen_hall_requests_total counter\nbloxen_hall_requests_total %ld\n",
                  requests_.load());
    t += line;
    return t;
}

}  // namespace hall
