// The hall's guards and pages: the queue, the rate limits, origins, headers, the ETag, the
// page's escaping and filters, the metrics and a graceful stop.
#include <arpa/inet.h>
#include <linux/landlock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>
#include <map>
#include <random>
#include <thread>

#include "store_cases.h"

namespace hall_test {
namespace {

using nlohmann::json;

struct HallGuards : ::testing::Test {
    TempFolder folder;
    std::string db() const { return (folder.path / "hall.db").string(); }
};

TEST_F(HallGuards, AFullQueueIsAnsweredBusyAtOnce) {
    HallServer hall(folder.path, {"--db", db(), "--verifiers", "1", "--queue", "1"});
    auto slow = [&](int n) {
        return std::async(std::launch::async, [&, n] {
            return submit(*hall.client(),
                          recording({"5 1 1 1 A"}, std::to_string(n), "# fake sleep 1500\n"))
                ->status;
        });
    };
    auto running = slow(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto waiting = slow(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto r = submit(*hall.client(), recording({"5 1 1 1 B"}));
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "2");
    EXPECT_EQ(running.get(), 201);
    EXPECT_EQ(waiting.get(), 201);
    EXPECT_EQ(submit(*hall.client(), recording({"5 1 1 1 B"}))->status, 201);
    std::string metrics = hall.client()->Get("/metrics")->body;
    EXPECT_NE(metrics.find("bloxen_hall_submissions_total{outcome=\"busy\"} 1"), std::string::npos);
    EXPECT_NE(metrics.find("bloxen_hall_submissions_total{outcome=\"accepted\"} 3"),
              std::string::npos);
    EXPECT_NE(metrics.find("bloxen_hall_verification_seconds_count 3"), std::string::npos);
    EXPECT_NE(metrics.find("bloxen_hall_queue_length 0"), std::string::npos);
}

TEST_F(HallGuards, EachClientHasItsBucketOfSubmissions) {
    HallServer hall(folder.path, {"--db", db(), "--submit-burst", "2", "--submit-rate", "0"});
    auto c = hall.client();
    EXPECT_EQ(submit(*c, recording({"5 1 1 1 A"}, "1"))->status, 201);
    EXPECT_EQ(submit(*c, recording({"5 1 1 1 A"}, "2"))->status, 201);
    auto r = submit(*c, recording({"5 1 1 1 A"}, "3"));
    EXPECT_EQ(r->status, 429);
    EXPECT_EQ(body_of(r)["error"], "too many requests; slow down");
    EXPECT_EQ(c->Get("/api/top")->status, 200);  // reads have a bucket of their own
}

// Behind the hall's own proxy each player has a bucket, named by the hop the proxy added;
// an IPv6 player by the /64. The header of anyone else counts for nothing.
TEST_F(HallGuards, BehindItsProxyEachPlayerHasABucket) {
    auto ticket = [](httplib::Client& c, const char* forwarded) {
        httplib::Headers h;
        if (*forwarded) h.emplace("X-Forwarded-For", forwarded);
        return c.Post("/api/tickets", h, "", "text/plain")->status;
    };
    struct Case {
        const char* forwarded;
        int status;
    };
    const Case behind[] = {
        {"10.0.0.1", 201},
        {"10.0.0.1", 429},
        {"6.6.6.6, 10.0.0.2", 201},   // the last hop is the proxy's
        {"10.0.0.2, 10.0.0.1", 429},  // the ones before it the client's to invent
        {"2001:db8:1:2::1", 201},
        {"2001:db8:1:2:ffff::9", 429},  // the same /64
        {"2001:db8:1:3::1", 201},
        {"::ffff:10.0.0.1", 429},  // the same host, written otherwise
        {"not an address", 201},   // counted as the proxy itself
        {"", 429},
    };
    HallServer proxied(folder.path, {"--db", db(), "--submit-burst", "1", "--submit-rate", "0",
                                     "--trusted-proxy", "127.0.0.1"});
    auto c = proxied.client();
    for (const Case& k : behind) EXPECT_EQ(ticket(*c, k.forwarded), k.status) << k.forwarded;
    EXPECT_EQ(proxied.stop(), 0);

    HallServer direct(folder.path, {"--db", db(), "--submit-burst", "1", "--submit-rate", "0"});
    c = direct.client();
    EXPECT_EQ(ticket(*c, "10.0.0.1"), 201);
    EXPECT_EQ(ticket(*c, "10.0.0.2"), 429);
}

TEST_F(HallGuards, PostsFromAnotherSiteAreRefusedUnlessAllowed) {
    HallServer hall(folder.path, {"--db", db(), "--allow-origin", "https://friend.example"});
    auto c = hall.client();
    auto from = [&](const std::string& origin, int n) {
        return c->Post("/api/games", {{"Origin", origin}},
                       recording({"5 1 1 1 A"}, std::to_string(n)), "text/plain");
    };
    EXPECT_EQ(from("https://evil.example", 1)->status, 403);
    EXPECT_EQ(from("http://127.0.0.1:" + std::to_string(hall.port()), 2)->status, 201);
    auto friendly = from("https://friend.example", 3);
    EXPECT_EQ(friendly->status, 201);
    EXPECT_EQ(friendly->get_header_value("Access-Control-Allow-Origin"), "https://friend.example");
    EXPECT_EQ(
        c->Post("/api/tickets", {{"Origin", "https://evil.example"}}, "", "text/plain")->status,
        403);
}

TEST_F(HallGuards, TheHallPageEscapesNamesAndEveryAnswerCarriesItsPolicy) {
    HallServer hall(folder.path, {"--db", db()});
    auto c = hall.client();
    ASSERT_EQ(submit(*c, recording({"12300 1 1 1"}), "?name=%3Cb%3E%26%22x")->status, 201);
    auto page = c->Get("/hall");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("&lt;b&gt;&amp;&quot;x"), std::string::npos);
    EXPECT_EQ(page->body.find("<b>"), std::string::npos);
    EXPECT_NE(page->body.find("12,300"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"/?watch=1\""), std::string::npos);
    EXPECT_NE(page->body.find("replay-verified"), std::string::npos);
    for (const char* path : {"/hall", "/api/top", "/api/games/1", "/hall.css", "/nothing"}) {
        SCOPED_TRACE(path);
        auto r = c->Get(path);
        EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
        EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src"),
                  std::string::npos);
        EXPECT_EQ(r->get_header_value("Bloxen-Hall"), BLOXEN_VERSION);
    }
    EXPECT_EQ(body_of(c->Get("/api/"))["hall"], "bloxen-hall");
    EXPECT_EQ(c->Get("/api/top?period=year")->status, 400);
    EXPECT_EQ(c->Get("/api/top?limit=101")->status, 400);
    EXPECT_EQ(c->Get("/healthz")->body, "ok\n");
}

// The site folder's files are served, through links inside it too; a link out of it is not
// followed, whether it names a file or a folder.
TEST_F(HallGuards, TheSiteServesOnlyWhatIsInsideItsFolder) {
    namespace fs = std::filesystem;
    fs::path site = folder.path / "site";
    fs::create_directories(site / "assets");
    write_text(site / "index.html", "the page\n");
    write_text(site / "assets" / "a.css", "body{}\n");
    write_text(folder.path / "secret.txt", "secret\n");
    fs::create_symlink("index.html", site / "same.html");
    fs::create_symlink("../assets", site / "assets" / "again");
    fs::create_symlink("../secret.txt", site / "leak.txt");
    fs::create_symlink(folder.path, site / "out");
    fs::create_symlink(site, folder.path / "site-link");  // the folder named by a link
    HallServer hall(folder.path, {"--db", db(), "--site", (folder.path / "site-link").string()});
    auto c = hall.client();
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& k : std::initializer_list<Case>{{"/", 200},
                                                     {"/same.html", 200},
                                                     {"/assets/again/a.css", 200},
                                                     {"/leak.txt", 404},
                                                     {"/out/secret.txt", 404},
                                                     {"/out/hall.db", 404}}) {
        auto r = c->Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << k.path;
    }
    // The page asks for the headers of its own address, with its query, whether a hall serves
    // it: the answer carries the hall's mark and no body.
    for (const char* path : {"/", "/?watch=3", "/index.html?challenge"}) {
        auto r = c->Head(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->get_header_value("Bloxen-Hall"), BLOXEN_VERSION) << path;
        EXPECT_EQ(r->body, "") << path;
    }
}

TEST_F(HallGuards, TheTopCarriesAnETagThatChangesWithTheTable) {
    HallServer hall(folder.path, {"--db", db()});
    auto c = hall.client();
    auto first = c->Get("/api/top?period=week");
    std::string etag = first->get_header_value("ETag");
    EXPECT_FALSE(etag.empty());
    EXPECT_EQ(first->get_header_value("Cache-Control"), "max-age=5");
    EXPECT_EQ(c->Get("/api/top?period=week", {{"If-None-Match", etag}})->status, 304);
    submit(*c, recording({"5 1 1 1 A"}));
    auto after = c->Get("/api/top?period=week", {{"If-None-Match", etag}});
    EXPECT_EQ(after->status, 200);
    EXPECT_NE(after->get_header_value("ETag"), etag);
}

// The verifier runs as the hall does, beside its store: whatever it tries, it writes no file
// (where the kernel has Landlock; elsewhere its other limits are all it has).
TEST_F(HallGuards, AVerifierEmptiesNoFileOutsideItsFolder) {
    if (syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1)
        GTEST_SKIP() << "this kernel has no Landlock";
    HallServer hall(folder.path, {"--db", db()});
    auto c = hall.client();
    ASSERT_EQ(submit(*c, recording({"5 1 1 1 A"}))->status, 201);
    auto victim = folder.path / "victim";
    write_text(victim, "kept\n");
    for (const auto& target : {victim, folder.path / "hall.db"}) {
        auto r = submit(*c, recording({"5 1 1 1 B"}, target.string(),
                                      "# fake truncate " + target.string() + "\n"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 201) << r->body;
    }
    EXPECT_EQ(read_text(victim), "kept\n");
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"].size(), 3u);
}

TEST_F(HallGuards, SigtermFinishesTheSubmissionInFlight) {
    HallServer hall(folder.path, {"--db", db()});
    auto answer = std::async(std::launch::async, [&] {
        return submit(*hall.client(), recording({"5 1 1 1 A"}, "", "# fake sleep 1000\n"))->status;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(hall.stop(), 0);
    EXPECT_EQ(answer.get(), 201);
    HallServer again(folder.path, {"--db", db()});
    EXPECT_EQ(body_of(again.client()->Get("/api/top"))["entries"].size(), 1u);
}

// Clients that send a request slowly, a header line every half second, are dropped at the
// request's deadline (one second here) however often they send; a connection past the cap
// is told busy at once, before it has sent its request whole.
TEST_F(HallGuards, SlowClientsAndTooManyConnectionsDoNotStopTheHall) {
    HallServer hall(folder.path,
                    {"--db", db(), "--timeout", "1", "--threads", "2", "--max-connections", "4"});
    auto connect_half = [&] {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(hall.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        const char half[] = "GET /api/top HTTP/1.1\r\nHost: x\r\n";
        EXPECT_GT(send(fd, half, sizeof half - 1, MSG_NOSIGNAL), 0);
        return fd;
    };
    // True when the hall closed the connection within the 8 s it trickles.
    auto trickle = [&] {
        int fd = connect_half();
        bool dropped = false;
        for (int i = 0; i < 16 && !dropped; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            char c;
            std::string line = "X-Slow: " + std::to_string(i) + "\r\n";
            dropped = recv(fd, &c, 1, MSG_DONTWAIT) == 0 ||
                      send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0;
        }
        close(fd);
        return dropped;
    };
    std::vector<std::future<bool>> tricklers;
    for (int i = 0; i < 3; ++i) tricklers.push_back(std::async(std::launch::async, trickle));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto normal = std::async(std::launch::async, [&] {
        auto c = hall.client();
        c->set_read_timeout(5);
        auto r = c->Get("/api/top");
        return r ? r->status : -1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    int busy = connect_half();
    timeval wait{0, 900000};
    setsockopt(busy, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char answer[512] = {};
    ssize_t got = recv(busy, answer, sizeof answer - 1, 0);
    close(busy);
    EXPECT_GT(got, 0) << "no answer before the request was whole";
    EXPECT_EQ(std::string(answer).rfind("HTTP/1.1 503", 0), 0u) << answer;
    EXPECT_NE(std::string(answer).find("Retry-After: 1"), std::string::npos) << answer;

    EXPECT_EQ(normal.get(), 200);
    for (auto& t : tricklers) EXPECT_TRUE(t.get()) << "a trickling client kept its worker";
    EXPECT_EQ(hall.client()->Get("/api/top")->status, 200);
}

// A store that cannot grow (a full disk; here a file-size limit on the hall): 503 with its
// reason and a log line, nothing half-written, and the store whole once there is room again.
TEST_F(HallGuards, AFullDiskIsAnswered503AndLeavesNothingHalfWritten) {
    std::map<std::int64_t, std::string> answered;
    bool full = false;
    {
        HallServer hall(folder.path, {"--db", db()}, 256 * 1024);
        auto c = hall.client();
        std::mt19937 random(28);
        for (int i = 0; i < 20 && !full; ++i) {
            // Random hex deflates to half: each recording takes some 100 KB of the store.
            std::string noise = "# ";
            for (int k = 0; k < 200000; ++k) noise += "0123456789abcdef"[random() % 16];
            std::string text = recording({"5 1 1 1 F" + std::to_string(i)}, "", noise + "\n");
            auto r = submit(*c, text);
            ASSERT_TRUE(r);
            if (r->status == 201) {
                answered[body_of(r)["entries"][0]["id"].get<std::int64_t>()] = text;
                continue;
            }
            EXPECT_EQ(r->status, 503) << r->body;
            EXPECT_EQ(body_of(r)["error"], "the hall's store is unavailable; try again soon");
            full = true;
        }
        EXPECT_TRUE(full);
        EXPECT_FALSE(answered.empty());
        EXPECT_NE(hall.log().find("store unavailable"), std::string::npos);
    }
    HallServer again(folder.path, {"--db", db()});
    auto c = again.client();
    EXPECT_EQ(body_of(c->Get("/api/top"))["entries"].size(), answered.size());
    for (const auto& [id, text] : answered)
        EXPECT_EQ(c->Get(("/api/games/" + std::to_string(id) + "/recording").c_str())->body, text);
    EXPECT_EQ(submit(*c, recording({"6 1 1 1 R"}))->status, 201);
}

}  // namespace
}  // namespace hall_test
