#include "hall/rate_limit.h"

#include <algorithm>

namespace hall {

namespace {
// Past this many clients, the buckets that have filled up again are forgotten: a full bucket
// is what a new client gets anyway.
constexpr std::size_t kPruneAt = 20000;
}  // namespace

bool RateLimit::take(const std::string& client) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    auto refilled = [&](const Bucket& b) {
        return std::min(burst_,
                        b.tokens + rate_ * std::chrono::duration<double>(now - b.at).count());
    };
    // At most once a second: a flood of new clients would otherwise scan them all each time.
    if (buckets_.size() > kPruneAt && now - pruned_ >= std::chrono::seconds(1)) {
        pruned_ = now;
        std::erase_if(buckets_, [&](const auto& kv) { return refilled(kv.second) >= burst_; });
    }
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) b.tokens = refilled(b);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace hall
