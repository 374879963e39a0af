/*
 * Counts running and waiting submissions under one mutex, and turns callers away once the queue is
 * full.
 */
#include "hall/verifier_pool.h"

namespace hall {

bool VerifierPool::acquire() {
    std::unique_lock lock(mutex_);
    if (active_ >= max_active_) {
        if (waiting_ >= max_waiting_) return false;
        ++waiting_;
        // The condition is tested again on waking, since a newcomer may have taken the freed slot.
        free_.wait(lock, [&] { return active_ < max_active_; });
        --waiting_;
    }
    ++active_;
    return true;
}

void VerifierPool::release() {
    {
        std::lock_guard lock(mutex_);
        --active_;
    }
    free_.notify_one();
}

int VerifierPool::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

int VerifierPool::active() const {
    std::lock_guard lock(mutex_);
    return active_;
}

}  // namespace hall
