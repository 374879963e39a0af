/*
 * Gives each storage case its own empty store, a file in its folder or a database in the shared
 * cluster, and builds the recordings and parses the replies.
 */
#include "store_cases.h"

#include "hall/sql.h"

namespace hall_test {

Postgres& shared_postgres() {
    static Postgres pg;
    return pg;
}

std::string fresh_postgres_database() {
    static int n = 0;
    Postgres& pg = shared_postgres();
    std::string name = "case_" + std::to_string(getpid()) + "_" + std::to_string(++n);
    hall::open_postgres(pg.uri())->connect()->script("CREATE DATABASE " + name);
    std::string uri = pg.uri();
    // Swaps the ten characters "/postgres?" for, say, "/case_4711_1?", keeping the query; without
    // them replace throws std::out_of_range.
    return uri.replace(uri.find("/postgres?"), 10, "/" + name + "?");
}

void StoreCase::SetUp() {
    if (GetParam() == "postgresql") {
        // Asked before the cluster is first used; the skip leaves SetUp with db_ empty.
        std::string why = Postgres::unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        db_ = fresh_postgres_database();
    } else {
        db_ = (folder.path / "hall.db").string();
    }
}

std::string recording(const std::vector<std::string>& games, const std::string& salt,
                      const std::string& before) {
    // The salt is a line the fake verifier passes over, not a comment: a comment makes no
    // recording of its own.
    std::string text = "# a test recording\nsalt " + salt + "\n" + before;
    for (const auto& g : games) text += "game " + g + "\n";
    return text;
}

nlohmann::json body_of(const httplib::Result& r) {
    if (!r) return nullptr;
    // Malformed JSON gives a discarded value instead of an exception; no response gives null.
    return nlohmann::json::parse(r->body, nullptr, false);
}

}  // namespace hall_test
