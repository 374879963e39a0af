// The program killed at random moments of saving DATA.BLS: the table on the disk is always
// the old one or the new one, byte for byte, and the next save clears what a kill left.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "support/child_run.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// Ten entries below any score, so that the game's 0 points take the first place.
std::string old_table() {
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
        bytes += "OLD" + std::to_string(i) + ":-" + std::to_string(i + 1) + ";\r\r\n";
    }
    return bytes;
}

std::string save_script() {
    return fixtures::dropped_game_script("KILL");
}

// Where the table's bytes live: DATA.BLS itself, or the end of a chain of links from it into
// another directory.
struct Place {
    const char* what;
    bool chain;
    fs::path file(const fs::path& dir) const {
        return chain ? dir / "store" / "real.bls" : dir / "DATA.BLS";
    }
    void make(const fs::path& dir, const std::string& table) const {
        if (chain && !fs::is_symlink(dir / "DATA.BLS")) {
            fs::create_directories(dir / "store");
            fs::create_symlink("hop", dir / "DATA.BLS");
            fs::create_symlink("store/link", dir / "hop");
            fs::create_symlink("real.bls", dir / "store" / "link");
        }
        std::ofstream(file(dir), std::ios::binary) << table;
    }
    bool links_stay(const fs::path& dir) const {
        return !chain || (fs::is_symlink(dir / "DATA.BLS") && fs::is_symlink(dir / "hop") &&
                          fs::is_symlink(dir / "store" / "link"));
    }
};

// The temporary files beside the table's file.
std::vector<fs::path> leftovers(const fs::path& table_file) {
    std::vector<fs::path> found;
    const std::string prefix = table_file.filename().string() + ".";
    for (const auto& entry : fs::directory_iterator(table_file.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    return found;
}

class SaveKilled : public ::testing::TestWithParam<fixtures::Build> {};

fixtures::ChildRun run_save(const fs::path& dir) {
    return fixtures::finish_bloxen(
        fixtures::start_bloxen(dir, save_script(), {}, nullptr, SaveKilled::GetParam().program),
        dir);
}

// The table after one unkilled run from `table`.
std::string saved_after(const fs::path& dir, const std::string& table) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "DATA.BLS", std::ios::binary) << table;
    const fixtures::ChildRun run = run_save(dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return fixtures::read_file(dir / "DATA.BLS");
}

// Starts a run from `table` in `dir` and kills it `delay` after its temporary file appears
// (or, should none appear, when it ends on its own).
void run_and_kill(const fs::path& dir, const Place& place, const std::string& table,
                  std::chrono::microseconds delay) {
    place.make(dir, table);
    const std::string prefix = place.file(dir).filename().string() + ".";
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, place.file(dir).parent_path().c_str(), IN_CREATE), 0);
    const pid_t child =
        fixtures::start_bloxen(dir, save_script(), {}, nullptr, SaveKilled::GetParam().program);
    bool seen = false;
    alignas(inotify_event) char events[4096];
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen && std::chrono::steady_clock::now() < give_up) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen = seen || (event->len > 0 && std::string(event->name).starts_with(prefix));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    // A busy wait: a sleep would be far coarser than a save.
    const auto kill_at = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < kill_at) {
    }
    ::kill(child, SIGKILL);
    fixtures::finish_bloxen(child, dir);
}

// The native program and the node program alike.
TEST_P(SaveKilled, LeavesTheOldTableOrTheNewOneAndTheNextSaveClearsUp) {
    const fs::path dir = fixtures::temp_dir(std::string("kill-") + GetParam().name);
    const std::string old_bytes = old_table();
    const std::string new_bytes = saved_after(dir / "reference", old_bytes);
    ASSERT_EQ(new_bytes.substr(0, 9), "KILL:0;\r\r");
    const std::string after_new = saved_after(dir / "reference", new_bytes);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Spread the kills over the few milliseconds a save takes with its flushes to the disk.
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (const Place& place : {Place{"DATA.BLS", false}, Place{"a chain of links", true}}) {
        SCOPED_TRACE(place.what);
        int kept_old = 0;
        int with_leftover = 0;
        constexpr int kKills = 36;
        for (int kill = 0; kill < kKills; ++kill) {
            const fs::path run_dir =
                dir / (std::string(place.chain ? "chain" : "run") + std::to_string(kill));
            fs::create_directories(run_dir);
            const auto delay = std::chrono::microseconds(delay_us(random));
            run_and_kill(run_dir, place, old_bytes, delay);
            const std::string on_disk = fixtures::read_file(place.file(run_dir));
            ASSERT_TRUE(on_disk == old_bytes || on_disk == new_bytes)
                << "killed " << delay.count() << " us into the save: " << on_disk;
            ASSERT_TRUE(place.links_stay(run_dir));
            kept_old += on_disk == old_bytes;

            // The next save, a few minutes later for what the kill left.
            const std::vector<fs::path> left = leftovers(place.file(run_dir));
            with_leftover += !left.empty();
            for (const fs::path& file : left) {
                const auto before = fs::last_write_time(file) - std::chrono::minutes(2);
                fs::last_write_time(file, before);
            }
            const fixtures::ChildRun next = run_save(run_dir);
            ASSERT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(fixtures::read_file(place.file(run_dir)),
                      on_disk == old_bytes ? new_bytes : after_new);
            EXPECT_TRUE(place.links_stay(run_dir));
            EXPECT_TRUE(leftovers(place.file(run_dir)).empty()) << "after kill " << kill;
        }
        std::cout << GetParam().name << ", " << place.what << ", " << kKills
                  << " kills: " << kept_old << " kept the old table, " << kKills - kept_old
                  << " had the new one, " << with_leftover << " left a temporary file\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SaveKilled, ::testing::ValuesIn(fixtures::builds()),
                         fixtures::build_name);

}  // namespace
