// The server's workers, with a cap on the connections they hold or have waiting: past it a
// connection is handed to one spare worker that answers 503 and closes it, so a flood of
// connections never queues behind the real work.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace hall {

class ConnectionPool : public httplib::TaskQueue {
  public:
    ConnectionPool(std::size_t threads, std::size_t cap);
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // True on the spare worker, inside a connection past the cap.
    static bool refusing();

  private:
    void work(bool spare);

    const std::size_t cap_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_, refused_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace hall
