// At most one verifier per core at once, and a bounded queue of submissions waiting for one:
// beyond it the hall answers busy at once instead of piling up work.
#pragma once

#include <condition_variable>
#include <mutex>

namespace hall {

class VerifierPool {
  public:
    VerifierPool(int verifiers, int queue) : max_active_(verifiers), max_waiting_(queue) {}

    // Waits for a verifier; false at once when the queue is full.
    bool acquire();
    void release();

    int waiting() const;
    int active() const;

    // The slot of one submission, given back however the submission ends.
    class Slot {
      public:
        explicit Slot(VerifierPool& pool) : pool_(pool), held_(pool.acquire()) {}
        ~Slot() {
            if (held_) pool_.release();
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        bool held() const { return held_; }

      private:
        VerifierPool& pool_;
        bool held_;
    };

  private:
    const int max_active_, max_waiting_;
    mutable std::mutex mutex_;
    std::condition_variable free_;
    int active_ = 0, waiting_ = 0;
};

}  // namespace hall
