// What a submission leaves in the store, on SQLite and on PostgreSQL alike.
#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "hall/sql.h"
#include "store_cases.h"

namespace hall_test {
namespace {

using nlohmann::json;

// Checks the hall from outside: each test starts a server on the store its parameter selects,
// sends recordings and tickets over HTTP, and compares the answers, the pages and the log. The
// recordings carry their results in their own text, as in "1200 12 60 3000 ANN", so a test knows
// beforehand what to expect. Where time matters the server reads its clock from a file, which must
// be rewritten before the request that depends on it. Two tests start a second server on the same
// store to see what outlived the first.
TEST_P(StoreCase, AcceptedGamesAreRankedListedAndKeptWithTheirRecording) {
    HallServer hall(folder.path, {"--db", db()});
    auto c = hall.client();
    std::string first = recording({"1200 12 60 3000 ANN", "500 5 30 2000 BOB"}, "one");
    auto r = submit(*c, first);
    ASSERT_TRUE(r) << hall.log();
    ASSERT_EQ(r->status, 201) << r->body;
    json b = body_of(r);
    ASSERT_EQ(b["entries"].size(), 2u);
    EXPECT_EQ(b["entries"][0]["score"], 1200);
    EXPECT_EQ(b["entries"][0]["name"], "ANN");
    EXPECT_EQ(b["entries"][0]["rank"], json({{"all", 1}, {"day", 1}, {"week", 1}}));
    EXPECT_EQ(b["entries"][1]["rank"]["all"], 2);
    EXPECT_EQ(b["entries"][0]["live"], false);

    // A better game goes above both; an equal one below the older entry.
    auto second = submit(*c, recording({"1200 1 2 3 CAT", "2000 20 90 4000 DAN"}, "two"));
    ASSERT_EQ(second->status, 201) << second->body;
    // The order is now DAN 2000, ANN 1200, CAT 1200, BOB 500. CAT ties with ANN but came later, so
    // it is third. The answer lists the entries as the recording does, not by rank: CAT is entry 0
    // and DAN entry 1.
    EXPECT_EQ(body_of(second)["entries"][0]["rank"]["all"], 3);
    EXPECT_EQ(body_of(second)["entries"][1]["rank"]["all"], 1);

    auto top = c->Get("/api/top?period=all&limit=3");
    ASSERT_EQ(top->status, 200);
    json t = body_of(top);
    EXPECT_EQ(t["period"], "all");
    ASSERT_EQ(t["entries"].size(), 3u);
    std::vector<std::string> names;
    for (auto& e : t["entries"]) names.push_back(e["name"]);
    // The limit of 3 cuts off BOB, the fourth.
    EXPECT_EQ(names, (std::vector<std::string>{"DAN", "ANN", "CAT"}));
    EXPECT_EQ(body_of(c->Get("/api/top?period=day"))["entries"].size(), 4u);

    std::int64_t id = b["entries"][1]["id"];
    auto one = c->Get(("/api/games/" + std::to_string(id)).c_str());
    ASSERT_EQ(one->status, 200);
    EXPECT_EQ(body_of(one)["name"], "BOB");
    EXPECT_EQ(body_of(one)["rows"], 5);
    auto bytes = c->Get(("/api/games/" + std::to_string(id) + "/recording").c_str());
    ASSERT_EQ(bytes->status, 200);
    // BOB's entry gives back the whole submission, ANN's game included: entries of one recording
    // share its text, byte for byte.
    EXPECT_EQ(bytes->body, first);
    EXPECT_EQ(bytes->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(c->Get("/api/games/999999")->status, 404);
    // An id that is no number gets the same 404 as a number that has no entry.
    EXPECT_EQ(c->Get("/api/games/x/recording")->status, 404);

    // Kept across a restart.
    EXPECT_EQ(hall.stop(), 0);
    HallServer again(folder.path, {"--db", db()});
    EXPECT_EQ(body_of(again.client()->Get("/api/top"))["entries"].size(), 4u);
}

TEST_P(StoreCase, TheSameRecordingTwiceGivesItsEntriesAndNoSecondCopy) {
    HallServer hall(folder.path, {"--db", db()});
    auto c = hall.client();
    std::string text = recording({"900 9 40 1000 EVE"});
    auto first = submit(*c, text);
    ASSERT_EQ(first->status, 201) << first->body;
    auto again = submit(*c, text);
    ASSERT_EQ(again->status, 200) << again->body;
    // The repeat is answered with the stored entry's id, so a client that sends again after a lost
    // answer still finds its game.
    EXPECT_EQ(body_of(again)["entries"][0]["id"], body_of(first)["entries"][0]["id"]);
    // The same lines under other comments, blank lines and line ends are the same games.
    std::string annotated = "# mine, really\n\n" + text + "# ticket " + std::string(32, 'b') + "\n";
    // Turns each line end into CR LF. The insert moves the found line feed to at + 1, so the
    // search goes on from at + 2; from at + 1 it would find the same one for ever.
    for (std::size_t at = 0; (at = annotated.find('\n', at)) != std::string::npos; at += 2)
        annotated.insert(at, "\r");
    auto same = submit(*c, annotated);
    ASSERT_EQ(same->status, 200) << same->body;
    EXPECT_EQ(body_of(same)["entries"][0]["id"], body_of(first)["entries"][0]["id"]);
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"].size(), 1u);
    // Another line is another recording.
    EXPECT_EQ(submit(*c, text + "wait 1\n")->status, 201);
    std::string metrics = c->Get("/metrics")->body;
    EXPECT_NE(metrics.find("outcome=\"duplicate\"} 2"), std::string::npos);
    // Four submissions but two verifications: the duplicates are recognised before the verifier
    // runs.
    EXPECT_NE(metrics.find("bloxen_hall_verification_seconds_count 2"), std::string::npos);
}

// Each bad submission gets its 4xx, and the table stays as it was.
TEST_P(StoreCase, BadSubmissionsAreRefusedAndChangeNothing) {
    // Limits this tight end the looping, lingering and memory-eating verifiers soon enough for a
    // test.
    HallServer hall(folder.path, {"--db", db(), "--check-wall", "3", "--check-cpu", "2",
                                  "--check-memory", "256"});
    auto c = hall.client();
    // The one entry that must still be alone in the table after all the cases.
    ASSERT_EQ(submit(*c, recording({"100 1 5 100 KEPT"}))->status, 201);
    struct Case {
        const char* what;
        std::string body, query;
        int status;
        const char* reason;
    };
    // A 400 is for input refused as malformed, 413 for its size, and 422 for text that was read
    // but holds no finished game or could not be confirmed. The binary case gives its length, 18,
    // because its text has a NUL in it: without the length the string would end there, after 15
    // bytes.
    const Case cases[] = {
        {"empty", "", "", 400, "empty"},
        {"binary", std::string("game 1 1 1 1 A\n\0\x01\x02", 18), "", 400, "not text"},
        {"not UTF-8", "game 5 1 1 1 A\n# \xff\xfe\n", "", 400, "UTF-8"},
        {"shot line", "game 5 1 1 1 A\nshot x.png\n", "", 400, "shot"},
        {"too large", std::string(300 * 1024, '#'), "", 413, "256 KiB"},
        {"name too long", recording({"5 1 1 1"}), "?name=ABCDEFGHIJK", 400, "name"},
        {"name with a colon", recording({"5 1 1 1"}), "?name=A%3AB", 400, "name"},
        {"no finished game", "open 700 1 1 1\n", "", 422, "no finished game"},
        {"not plausible", recording({"5 1 1 1 A"}, "", "# fake implausible\n"), "", 422,
         "not plausible"},
        {"refused by the verifier", "# fake refuse\n", "", 400, "line 3: unknown line"},
        {"verifier crashes", "# fake crash\n", "", 422, "could not be verified"},
        {"verifier loops", "# fake loop\n", "", 422, "could not be verified"},
        {"verifier eats memory", "# fake memory\n", "", 422, "could not be verified"},
        {"verifier prints garbage", "# fake garbage\n", "", 422, "could not be verified"},
        {"verifier closes its outputs and lingers", "# fake detach\n", "", 422,
         "could not be verified"},
        {"verifier reports another recording's digest",
         recording({"5 1 1 1 A"}, "", "# fake digest\n"), "", 422, "could not be verified"},
        {"verifier tries to write", "# fake write\ngame 5 1 1 1 A\n", "", 422,
         "could not be verified"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto r = submit(*c, k.body, k.query);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status) << r->body;
        json b = body_of(r);
        // Errors must be JSON objects too; on a body of another kind the lookup of "error" below
        // would throw instead of failing with the case's name.
        ASSERT_TRUE(b.is_object()) << r->body;
        EXPECT_NE(b["error"].get<std::string>().find(k.reason), std::string::npos) << r->body;
    }
    json top = body_of(c->Get("/api/top"));
    ASSERT_EQ(top["entries"].size(), 1u);
    EXPECT_EQ(top["entries"][0]["name"], "KEPT");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "DATA.BLS"));
    // The answers were only checked for "could not be verified"; the particular cause is looked
    // for in the log.
    EXPECT_NE(hall.log().find("could not be verified: killed by signal"), std::string::npos);
    EXPECT_NE(hall.log().find("the verifier's digest is not the recording's"), std::string::npos);
    // And the next good one is served.
    EXPECT_EQ(submit(*c, recording({"5 1 1 1"}, "after"), "?name=N%C3%96")->status, 201);
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"][1]["name"], "N\u00d6");
}

// A live entry: a ticket this hall issued, unused, and sent within the game's length and
// the slack. The hall's clock is a file here.
TEST_P(StoreCase, LiveNeedsAnUnusedTicketOfThisHallSentInTime) {
    auto clock = folder.path / "clock";
    write_text(clock, "1800000000000");
    HallServer hall(folder.path,
                    {"--db", db(), "--clock-file", clock.string(), "--live-slack", "60"});
    auto c = hall.client();
    // The clock stands still while the tickets are drawn, so all three carry the same time and
    // their age depends only on the later writes to the file.
    auto ticket = [&] {
        auto r = c->Post("/api/tickets", "", "text/plain");
        EXPECT_EQ(r->status, 201);
        json t = body_of(r);
        EXPECT_EQ(t["time"], 1800000000000);
        return t["ticket"].get<std::string>();
    };
    // The ticket line stands before the seed line of its game. Each caller passes another seed,
    // which keeps the recordings distinct; a repeated one would be answered with the old entries.
    auto with_ticket = [](const std::string& id, int seed, const std::string& game) {
        return "# ticket " + id + "\nseed " + std::to_string(seed) + "\ngame " + game + "\n";
    };
    // 21845 ticks are 1200 s of play: with 60 s of slack, 1260 s may pass.
    std::string in_time = ticket(), late = ticket(), reused = ticket();
    ASSERT_EQ(in_time.size(), 32u);
    // 1259 s after the ticket was issued, one second inside the 1260 s allowed.
    write_text(clock, std::to_string(1800000000000 + 1260 * 1000 - 1000));
    auto r = submit(*c, with_ticket(in_time, 7, "300 3 10 21845 LIV"));
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(body_of(r)["entries"][0]["live"], true);
    // 1261 s after the ticket was issued, one second too late. The game is still accepted and only
    // loses its live mark.
    write_text(clock, std::to_string(1800000000000 + 1260 * 1000 + 1000));
    r = submit(*c, with_ticket(late, 8, "300 3 10 21845 SLO"));
    EXPECT_EQ(body_of(r)["entries"][0]["live"], false) << r->body;
    r = submit(*c, with_ticket(in_time, 9, "10 1 1 21845 TWO") + "# again\n");
    EXPECT_EQ(body_of(r)["entries"][0]["live"], false) << r->body;
    r = submit(*c, with_ticket(std::string(32, 'a'), 10, "10 1 1 21845 FAK"));
    EXPECT_EQ(body_of(r)["entries"][0]["live"], false) << r->body;
    // A ticket before another game's seed line is that game's, not this one's.
    r = submit(*c, with_ticket(reused, 11, "10 1 1 1 OTH").replace(0, 0, "seed 12\n"));
    EXPECT_EQ(body_of(r)["entries"][0]["live"], false) << r->body;

    auto page = c->Get("/hall?period=all&live=1");
    EXPECT_NE(page->body.find("LIV"), std::string::npos);
    EXPECT_EQ(page->body.find("SLO"), std::string::npos);
    page = c->Get("/hall?period=all&live=0");
    // With the brackets LIV must be the whole text of an element, so the same letters elsewhere in
    // the page do not count.
    EXPECT_EQ(page->body.find(">LIV<"), std::string::npos);
    EXPECT_NE(page->body.find("SLO"), std::string::npos);
}

// A ticket older than the longest game and the slack can prove nothing: it is deleted when
// the next is issued, whether it was used or not.
TEST_P(StoreCase, TicketsNoGameCanUseAreDeletedAsNewOnesAreIssued) {
    auto clock = folder.path / "clock";
    // Milliseconds, as in the clock file. The slack repeats the 60 seconds given to --live-slack
    // below, so the two must change together.
    const std::int64_t start = 1800000000000, day = 86400000, slack = 60000;
    write_text(clock, std::to_string(start));
    HallServer hall(folder.path,
                    {"--db", db(), "--clock-file", clock.string(), "--live-slack", "60"});
    auto c = hall.client();
    auto ticket = [&](std::int64_t at) {
        write_text(clock, std::to_string(at));
        auto r = c->Post("/api/tickets", "", "text/plain");
        EXPECT_EQ(r->status, 201);
        return body_of(r)["ticket"].get<std::string>();
    };
    auto tickets = [&] {
        // Reads the table over a connection of its own while the hall runs, since the test needs
        // the ids that are stored and not what the hall says of them. Before "::" only namespaces
        // and types are looked up, so the variable named hall does not hide the namespace.
        auto store = hall::open_database(db())->connect();
        std::set<std::string> ids;
        for (auto& row : store->query("SELECT id FROM tickets")) ids.insert(*row.at(0));
        return ids;
    };
    std::string used = ticket(start), unused = ticket(start + 1000);
    write_text(clock, std::to_string(start + 2000));
    ASSERT_EQ(submit(*c, "# ticket " + used + "\nseed 3\ngame 5 1 1 1 A\n")->status, 201);
    // The first ticket is now exactly a day and the slack old, 86,460,000 ms, and the second one
    // second younger. Only an age beyond that limit deletes, so both stay.
    std::string kept = ticket(start + day + slack);  // both still within reach
    EXPECT_EQ(tickets(), (std::set<std::string>{used, unused, kept}));
    // Now the first two are 1500 ms and 500 ms over the limit and go, the used one and the unused
    // one alike, while the third is only 1500 ms old.
    std::string fresh = ticket(start + day + slack + 1500);
    EXPECT_EQ(tickets(), (std::set<std::string>{kept, fresh}));
}

TEST_P(StoreCase, TheDailyChallengeKeepsItsSeedAndRanksOnlyThatDaysGames) {
    auto clock = folder.path / "clock";
    write_text(clock, "1800000000000");  // 2027-01-15, 08:00 UTC
    HallServer hall(folder.path, {"--db", db(), "--clock-file", clock.string()});
    auto c = hall.client();
    // This has to come before the first request to /api/challenge: it shows that viewing the page
    // does not draw a challenge.
    EXPECT_NE(c->Get("/hall?period=challenge")->body.find("No challenge"), std::string::npos);
    json day = body_of(c->Get("/api/challenge"));
    EXPECT_EQ(day["date"], "2027-01-15");
    std::int64_t seed = day["seed"];
    EXPECT_EQ(body_of(c->Get("/api/challenge"))["seed"], seed);
    std::string s = "seed " + std::to_string(seed) + "\n";
    auto r = submit(*c, recording({"400 4 20 100 CHA"}, "", s));
    EXPECT_EQ(body_of(r)["entries"][0]["challenge"], true) << r->body;
    // OFF has the higher score but a seed one off, so it would lead the challenge table if the
    // seed were not compared.
    submit(*c, recording({"900 4 20 100 OFF"}, "", "seed " + std::to_string(seed + 1) + "\n"));
    json table = body_of(c->Get("/api/top?period=challenge"));
    ASSERT_EQ(table["entries"].size(), 1u);
    EXPECT_EQ(table["entries"][0]["name"], "CHA");
    EXPECT_NE(c->Get("/hall?period=challenge")->body.find("seed " + std::to_string(seed)),
              std::string::npos);

    // The next day: a seed of its own, and the table starts empty; yesterday's seed is no
    // challenge any more.
    write_text(clock, std::to_string(1800000000000 + 86400000));
    json next = body_of(c->Get("/api/challenge"));
    EXPECT_EQ(next["date"], "2027-01-16");
    EXPECT_TRUE(body_of(c->Get("/api/top?period=challenge"))["entries"].empty());
    // The tag "later" makes this text differ from CHA's; the same text would be a duplicate and
    // return yesterday's entry, still marked as a challenge.
    r = submit(*c, recording({"400 4 20 100 OLD"}, "later", s));
    // Two days may draw the same seed by chance, so the expected value is computed and not simply
    // false.
    EXPECT_EQ(body_of(r)["entries"][0]["challenge"], next["seed"] == seed) << r->body;
    EXPECT_EQ(body_of(c->Get("/api/top?period=all"))["entries"].size(), 3u);
}

// Killed in the middle of many submissions: every one answered 201 is there with its
// recording, and no entry is there without its recording.
TEST_P(StoreCase, KilledDuringSubmissionsKeepsEveryAnsweredEntryWhole) {
    // All 208 submissions (16 clients, 13 each) come from one address: the burst and the queue are
    // raised so that neither the rate limit nor a full queue turns them away.
    auto hall = std::make_unique<HallServer>(
        folder.path,
        std::vector<std::string>{"--db", db(), "--submit-burst", "1000", "--queue", "1000"});
    std::mutex mutex;
    std::map<std::int64_t, std::string> answered;  // entry id -> its recording
    std::atomic<int> sent{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t) {
        clients.emplace_back([&, t] {
            auto c = hall->client();
            for (int i = 0; i < 13; ++i) {
                std::string text =
                    recording({std::to_string(100 * t + i) + " 1 1 1 P" + std::to_string(t)},
                              std::to_string(t) + "-" + std::to_string(i));
                // Counted before sending. Each client waits for one answer at a time, so when the
                // count reaches 100 at most 16 requests are open and at least 84 have come back:
                // the kill falls among running submissions with many already answered.
                ++sent;
                auto r = submit(*c, text);
                // A submission without an answer was promised nothing: it may be stored or not,
                // and it is not recorded here.
                if (!r) return;  // the server is gone
                if (r->status != 201) continue;
                std::lock_guard lock(mutex);
                answered[body_of(r)["entries"][0]["id"].get<std::int64_t>()] = text;
            }
        });
    }
    while (sent < 100) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    hall->kill_hard();
    // The clients end at their first missing answer. Only after the join may the map be read
    // without the mutex.
    for (auto& t : clients) t.join();
    ASSERT_GT(answered.size(), 20u);

    HallServer again(folder.path, {"--db", db()});
    auto c = again.client();
    for (const auto& [id, text] : answered) {
        auto r = c->Get(("/api/games/" + std::to_string(id) + "/recording").c_str());
        ASSERT_EQ(r->status, 200) << id;
        EXPECT_EQ(r->body, text);
    }
    // The table can also hold entries whose answer never reached a client; these must have their
    // recording as well. 100 is the largest limit the hall takes, so the check covers the best 100
    // entries.
    json top = body_of(c->Get("/api/top?limit=100"));
    for (auto& e : top["entries"]) {
        auto r =
            c->Get(("/api/games/" + std::to_string(e["id"].get<int>()) + "/recording").c_str());
        EXPECT_EQ(r->status, 200);
    }
}

// Runs each test above once per store, with the store's name at the end of the test's name; such a
// suffix may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreCase, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace hall_test
