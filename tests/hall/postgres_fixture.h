// A PostgreSQL 15 of Debian's for the tests: a cluster in a temporary folder, a Unix socket
// there and no TCP at all; run as the postgres user when the tests run as root.
#pragma once

#include <string>

#include "hall_fixture.h"

namespace hall_test {

class Postgres {
  public:
    // durable: with fsync, as a real server runs (the benchmarks); the tests go without.
    explicit Postgres(bool durable = false);
    ~Postgres();
    void start();
    void stop();
    // The URI bloxen-hall takes.
    std::string uri() const;
    // Why it could not run here, or empty.
    static std::string unavailable();

  private:
    TempFolder folder_;
    bool running_ = false;
    bool durable_;
};

}  // namespace hall_test
