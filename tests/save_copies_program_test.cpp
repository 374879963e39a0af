// Two copies of the program in one folder: a save ranks its game into what the other copy saved
// since this one read the table, and is today's save byte for byte when nothing else wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/child_run.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string line(const std::string& name, int points) {
    return name + ":" + std::to_string(points) + ";\r\r\n";
}

// Ten entries below any score.
std::string old_table(int entries = 10) {
    std::string bytes;
    for (int i = 0; i < entries; ++i) bytes += line("OLD" + std::to_string(i), -1 - i);
    return bytes;
}

// Waits for the copy to open the pipe and takes its whole picture.
void pass_gate(const fs::path& gate) {
    const int fd = ::open(gate.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

struct Meanwhile {
    const char* what;
    // Done while the second copy, its table read, waits at its gate.
    std::function<void(const fs::path& dir)> act;
    std::string expected;
};

TEST(SaveCopies, ASaveKeepsWhatAnotherCopySavedSinceItsStart) {
    const std::string better_ten = [] {
        std::string bytes;
        for (int i = 0; i < 10; ++i) bytes += line("HI" + std::to_string(i), 900 - i);
        return bytes;
    }();
    const Meanwhile cases[] = {
        // Nothing else wrote: exactly the table one copy alone saves.
        {"nothing", [](const fs::path&) {}, line("COPYB", 0) + old_table(9)},
        // Another copy plays and saves; its entry is the older of two with 0 points.
        {"another copy saves",
         [](const fs::path& dir) {
             const fixtures::ChildRun a =
                 fixtures::run_child(dir, fixtures::dropped_game_script("COPYA"));
             EXPECT_EQ(a.status, 0) << a.err;
         },
         line("COPYA", 0) + line("COPYB", 0) + old_table(8)},
        // A table where this game's 0 points no longer enter stays as it was saved.
        {"a better table arrives",
         [&](const fs::path& dir) {
             std::ofstream(dir / "DATA.BLS", std::ios::binary) << better_ten;
         },
         better_ten},
    };
    for (const Meanwhile& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fixtures::temp_dir(std::string("copies-") + c.what);
        std::ofstream(dir / "DATA.BLS", std::ios::binary) << old_table();
        // The second copy reads the table at its start, then writes two pictures into a pipe:
        // the first says it has read the table, the second holds it until the test reads on.
        ASSERT_EQ(::mkfifo((dir / "gate").c_str(), 0600), 0);
        const pid_t b = fixtures::start_bloxen(
            dir, "shot gate\nshot gate\n" + fixtures::dropped_game_script("COPYB"));
        pass_gate(dir / "gate");
        c.act(dir);
        pass_gate(dir / "gate");
        const fixtures::ChildRun run = fixtures::finish_bloxen(b, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(fixtures::read_file(dir / "DATA.BLS"), c.expected);
    }
}

}  // namespace
