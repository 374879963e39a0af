// The storage cases run on both stores: a fresh SQLite file or a fresh PostgreSQL database
// for each test, one PostgreSQL cluster for the whole run.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "hall_fixture.h"
#include "postgres_fixture.h"

namespace hall_test {

// The one cluster of the run, started at its first use.
Postgres& shared_postgres();
// A fresh database in it, as a URI.
std::string fresh_postgres_database();

class StoreCase : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    // The --db of this case's store.
    std::string db() const { return db_; }
    TempFolder folder;

  private:
    std::string db_;
};

// A recording the fake verifier reads: finished games "SCORE ROWS PIECES TICKS [NAME]",
// `salt` making it a recording of its own (a line, not a comment).
std::string recording(const std::vector<std::string>& games, const std::string& salt = "",
                      const std::string& before = "");

nlohmann::json body_of(const httplib::Result& r);

}  // namespace hall_test
