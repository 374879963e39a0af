// Several halls against one PostgreSQL, and a PostgreSQL that goes away and comes back.
#include <thread>

#include "store_cases.h"

namespace hall_test {
namespace {

using nlohmann::json;

// Runs halls on a PostgreSQL database and checks what their clients see. One test lets two halls
// take the same recordings at the same time and then compares their answers. The other stops the
// database server between requests and starts it again. Where PostgreSQL cannot run, the fixture
// skips the test and gives the reason.
struct OnePostgres : ::testing::Test {
    void SetUp() override {
        std::string why = Postgres::unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
    TempFolder folder;
};

TEST_F(OnePostgres, TwoHallsKeepOneConsistentTable) {
    std::string uri = fresh_postgres_database();
    HallServer a(folder.path, {"--db", uri}), b(folder.path, {"--db", uri});
    std::vector<std::thread> clients;
    std::atomic<int> created{0};
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&, t] {
            // Threads 2k and 2k+1 send the same ten texts, one thread to each hall. That makes 80
            // submissions of 40 distinct recordings, so 40 answers are 201 and the other 40 are
            // 200.
            auto c = (t % 2 ? a : b).client();
            for (int i = 0; i < 10; ++i) {
                // Every recording goes to both halls: one copy each, whoever gets it first.
                std::string text = recording({std::to_string(t / 2 * 10 + i) + " 1 1 1 P"},
                                             std::to_string(t / 2) + "-" + std::to_string(i));
                auto r = submit(*c, text);
                if (r && r->status == 201)
                    ++created;
                else if (!r || r->status != 200)
                    ADD_FAILURE() << (r ? r->body : "no answer");
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(created, 40);
    auto top_a = body_of(a.client()->Get("/api/top"));
    auto top_b = body_of(b.client()->Get("/api/top"));
    EXPECT_EQ(top_a["entries"].size(), 40u);
    EXPECT_EQ(top_a, top_b);
    // One day's challenge for both.
    EXPECT_EQ(body_of(a.client()->Get("/api/challenge")),
              body_of(b.client()->Get("/api/challenge")));
}

TEST_F(OnePostgres, StoppedPostgresGives503AndTheHallServesWhenItIsBack) {
    std::string uri = fresh_postgres_database();
    HallServer hall(folder.path, {"--db", uri});
    auto c = hall.client();
    ASSERT_EQ(submit(*c, recording({"5 1 1 1 A"}, "before"))->status, 201);
    shared_postgres().stop();
    auto r = submit(*c, recording({"6 1 1 1 B"}, "during"));
    auto top = c->Get("/api/top");
    auto health = c->Get("/healthz");
    // Nothing is asserted until the server runs again: a failed ASSERT returns from the test and
    // would leave it stopped.
    shared_postgres().start();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503) << r->body;
    EXPECT_EQ(r->get_header_value("Retry-After"), "5");
    EXPECT_EQ(top->status, 503);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(hall.log().find("store unavailable"), std::string::npos);
    // 201 and not 200: the attempt answered 503 left no entry that would make this one a
    // duplicate.
    EXPECT_EQ(submit(*c, recording({"6 1 1 1 B"}, "during"))->status, 201);
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"].size(), 2u);
}

}  // namespace
}  // namespace hall_test
