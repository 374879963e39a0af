// Two copies of the program in one folder: a save ranks its game into what the other copy saved
// since this one read the table, and is today's save byte for byte when nothing else wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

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

// The names of a table's entries, in order.
std::vector<std::string> names_in(const std::string& table) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < table.size();) {
        const std::size_t colon = table.find(':', at);
        const std::size_t end = table.find('\n', at);
        if (colon == std::string::npos || end == std::string::npos) break;
        names.push_back(table.substr(at, colon - at));
        at = end + 1;
    }
    return names;
}

int from_environment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

constexpr uid_t kNobody = 65534;

class SaveCopiesAtOnce : public ::testing::TestWithParam<fixtures::Build> {};

// Whether nobody can read the program's files: a checkout in a folder of root's own (/root)
// is out of its reach, and every copy would fail to start.
bool nobody_reaches(const fixtures::Program& program) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(1);
        for (const std::string& part : program) {
            if (!part.empty() && part.front() == '/' && ::access(part.c_str(), R_OK) != 0)
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Many copies read the table, then all play and save at once: each save waits its turn and
// ranks its entry into what the others saved, so none is lost. In a folder that may be written
// but not listed (mode 333) as well, where the folder itself cannot be locked. SAVE_COPIES and
// SAVE_ROUNDS make the run larger.
TEST_P(SaveCopiesAtOnce, KeepEveryCopysEntry) {
    const int copies = from_environment("SAVE_COPIES", 5);
    const int rounds = from_environment("SAVE_ROUNDS", 3);
    struct Folder {
        const char* what;
        fs::perms mode;
    };
    const Folder folders[] = {
        {"a folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read},
        {"a folder of mode 333", fs::perms(0333)},
    };
    // Modes do not stop root: the copies run as nobody then. Each stops before it starts the
    // program, and all go on at once.
    const bool root = ::geteuid() == 0;
    if (root && !nobody_reaches(GetParam().program)) {
        GTEST_SKIP() << "the copies run as nobody, who cannot read " << GetParam().program.back()
                     << ": the checkout must be in a folder others may enter";
    }
    void (*stopped)() = [] { ::raise(SIGSTOP); };
    if (root) {
        stopped = [] {
            if (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) ::raise(SIGSTOP);
        };
    }
    for (const Folder& folder : folders) {
        SCOPED_TRACE(folder.what);
        int kept = 0;
        for (int round = 0; round < rounds; ++round) {
            const fs::path dir = fixtures::temp_dir(std::string("at-once-") + GetParam().name +
                                                    "-" + std::to_string(round));
            std::ofstream(dir / "DATA.BLS", std::ios::binary) << old_table();
            std::vector<pid_t> children;
            std::set<std::string> names;
            for (int i = 0; i < copies; ++i) {
                const std::string name = "C" + std::to_string(i);
                names.insert(name);
                children.push_back(fixtures::start_copy(
                    dir, name, fixtures::dropped_game_script(name), GetParam().program, stopped));
            }
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
                ASSERT_TRUE(WIFSTOPPED(status));
            }
            if (root) {
                for (const auto& entry : fs::directory_iterator(dir)) {
                    ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
                }
                ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
            }
            fs::permissions(dir, folder.mode);
            for (const pid_t child : children) ::kill(child, SIGCONT);
            for (int i = 0; i < copies; ++i) {
                const fixtures::ChildRun run =
                    fixtures::finish_copy(children[i], dir, "C" + std::to_string(i));
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.err, "") << "copy " << i;
            }
            fs::permissions(dir, fs::perms::owner_all);
            const std::vector<std::string> saved = names_in(fixtures::read_file(dir / "DATA.BLS"));
            ASSERT_EQ(saved.size(), 10u);
            // The copies' entries come first (0 points beat the old ones), the old ones follow.
            const int entered = copies < 10 ? copies : 10;
            std::set<std::string> found;
            bool old_follow = true;
            for (int i = 0; i < 10; ++i) {
                if (i < entered && names.count(saved[i])) found.insert(saved[i]);
                if (i >= entered)
                    old_follow = old_follow && saved[i] == "OLD" + std::to_string(i - entered);
            }
            EXPECT_EQ(int(found.size()), entered) << "round " << round;
            EXPECT_TRUE(old_follow) << "round " << round;
            kept += int(found.size()) == entered && old_follow;
        }
        std::cout << GetParam().name << ", " << folder.what << ": " << copies << " copies at once, "
                  << rounds << " rounds, every entry kept in " << kept << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SaveCopiesAtOnce, ::testing::ValuesIn(fixtures::builds()),
                         fixtures::build_name);

}  // namespace
