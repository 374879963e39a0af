// The hall with the game's own verifier, `bloxen --check`, on recordings of real sessions.
#include "store_cases.h"

namespace hall_test {
namespace {

using nlohmann::json;

std::string recording_file(const char* name) {
    return read_text(std::string(BLOXEN_TEST_DIR) + "/hall/recordings/" + name);
}

struct RealCheck : ::testing::Test {
    TempFolder folder;
    // The test build's program runs under the sanitizers, which cannot start inside an
    // address-space limit: that limit is the fake verifier's tests' to show.
    std::unique_ptr<HallServer> hall = std::make_unique<HallServer>(
        folder.path, std::vector<std::string>{"--db", (folder.path / "hall.db").string(),
                                              "--checker", BLOXEN_EXE, "--check-memory", "0"});
};

TEST_F(RealCheck, TheEntryHasTheScoreAndNameTheReplayGives) {
    auto c = hall->client();
    std::string ranked = recording_file("ranked_game.script");
    auto r = submit(*c, ranked, "?name=IGNORED");
    ASSERT_EQ(r->status, 201) << r->body << hall->log();
    json e = body_of(r)["entries"][0];
    EXPECT_EQ(e["score"], 100);
    EXPECT_EQ(e["rows"], 1);
    EXPECT_EQ(e["pieces"], 21);
    EXPECT_EQ(e["name"], "Player One");  // typed at the name entry: the query's is not used
    auto bytes =
        c->Get(("/api/games/" + std::to_string(e["id"].get<int>()) + "/recording").c_str());
    EXPECT_EQ(bytes->body, ranked);

    // A game that did not rank takes the name sent with it.
    r = submit(*c, recording_file("unranked_game.script"), "?name=Zo%C3%AB");
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(body_of(r)["entries"][0]["name"], "Zo\u00eb");
    EXPECT_EQ(body_of(r)["entries"][0]["rank"]["all"], 2);
    EXPECT_NE(c->Get("/hall")->body.find("Player One"), std::string::npos);
}

TEST_F(RealCheck, RecordingsTheVerifierRefusesChangeNothing) {
    auto c = hall->client();
    // The golden script types a whole game within single ticks: no person did that.
    std::string typed = read_text(std::string(BLOXEN_TEST_DIR) + "/scripts/game_over.script");
    std::string without_shots;
    for (std::size_t at = 0; at < typed.size();) {
        std::size_t end = typed.find('\n', at);
        std::string line = typed.substr(at, end - at + 1);
        if (line.rfind("shot", 0) != 0) without_shots += line;
        at = end == std::string::npos ? typed.size() : end + 1;
    }
    auto r = submit(*c, without_shots);
    EXPECT_EQ(r->status, 422);
    EXPECT_NE(body_of(r)["error"].get<std::string>().find("not plausible: line"), std::string::npos)
        << r->body;
    r = submit(*c, "seed 3\nkey space\njump 4\n");
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(body_of(r)["error"].get<std::string>().find("line 3"), std::string::npos) << r->body;
    // A carried table that is garbage is read as the game reads one; the game that follows
    // is still only what its keys make of it.
    r = submit(
        *c,
        "# DATA.BLS\n#| \\x01\\x02garbage;;;\n#| ::::\n" + recording_file("unranked_game.script"),
        "?name=G");
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(body_of(r)["entries"][0]["score"], 0);
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"].size(), 1u);
}

}  // namespace
}  // namespace hall_test
