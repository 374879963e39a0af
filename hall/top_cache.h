// GET /api/top: the tables, read far more often than they change, kept made with their ETag.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "hall/clock.h"
#include "hall/store.h"

namespace hall {

class TopCache {
  public:
    TopCache(Store& store, Clock& clock) : store_(store), clock_(clock) {}
    void answer(const httplib::Request& req, httplib::Response& res);
    // This hall took a submission: every table is made again.
    void changed() { ++generation_; }

  private:
    // The body and its ETag.
    std::pair<std::string, std::string> made(Period period, int limit);

    struct Table {
        std::string body, etag;
        std::chrono::steady_clock::time_point made;
        long generation;
    };
    Store& store_;
    Clock& clock_;
    std::mutex mutex_;
    std::map<std::string, Table> tables_;
    std::atomic<long> generation_{0};
};

}  // namespace hall
