/*
 * Runs connection jobs on a fixed set of threads, with a separate queue and thread for those over
 * the cap. One mutex guards both queues, the running count and the stop flag.
 */
#include "hall/connection_pool.h"

namespace hall {
namespace {
thread_local bool tl_refusing = false;
}

ConnectionPool::ConnectionPool(std::size_t threads, std::size_t cap) : cap_(cap) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(false); });
    threads_.emplace_back([this] { work(true); });
}

bool ConnectionPool::refusing() {
    return tl_refusing;
}

void ConnectionPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        // With a cap of 8, 5 running and 3 waiting jobs send the next one to the spare worker.
        if (jobs_.size() + running_ >= cap_)
            refused_.push_back(std::move(fn));
        else
            jobs_.push_back(std::move(fn));
    }
    // Both kinds of worker share this condition, so waking just one could wake the wrong kind.
    ready_.notify_all();
}

void ConnectionPool::work(bool spare) {
    tl_refusing = spare;
    auto& queue = spare ? refused_ : jobs_;
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return !queue.empty() || stopping_; });
            // A stop takes effect once the queue is empty, so jobs already queued still run.
            if (queue.empty()) return;
            fn = std::move(queue.front());
            queue.pop_front();
            // Counted under the same lock as the pop, so the job is not missed between queue and
            // run.
            if (!spare) ++running_;
        }
        fn();
        if (!spare) {
            std::lock_guard lock(mutex_);
            --running_;
        }
    }
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_) t.join();
}

}  // namespace hall
