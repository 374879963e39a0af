// Writing DATA.BLS: its exact bytes, the round trip, and saves that fail or are cut short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "highscore/ranking.h"
#include "highscore/table.h"
#include "platform/backend.h"
#include "platform/data_dir.h"
#include "platform/data_file.h"
#include "platform/replace_file.h"
#include "support/fixtures.h"

namespace {

using fixtures::read_file;

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kEmptyLine = "\x3a\x30\x3b\x0d\x0d\x0a";
const std::string kOldFile = "OLD:1;\r\r\n";

// Files the save left beside DATA.BLS.
int stray_files() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        n += name.rfind("DATA.BLS.", 0) == 0;
    }
    return n;
}

// Saves in a child process that first applies `limit` (a resource limit, say), so that the
// failure it brings stays in the child; the child's exit status.
int save_in_child(void (*limit)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        limit();
        savehighscores();
        ::_exit(0);
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void set_entry(int i, const char* name, std::int32_t points) {
    std::memset(scores[i].name, 0, sizeof scores[i].name);
    std::strcpy(scores[i].name, name);
    scores[i].points = points;
}

void clear_table() {
    for (int i = 0; i < 10; ++i) set_entry(i, "", 0);
}

class SaveTable : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fixtures::temp_dir(std::string("save-") + info->name());
        fs::current_path(dir_);
        clear_table();
    }
    void TearDown() override {
        replace_file::set_before_rename_hook(nullptr);
        fs::current_path(old_cwd_);
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    }

    // The old file must survive a save that fails, and no temporary file may stay behind.
    static void save_fails_leaving_old_file() {
        std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
        set_entry(0, "NEW", 500);
        savehighscores();
        EXPECT_EQ(read_file("DATA.BLS"), kOldFile);
    }

    fs::path dir_;

  private:
    fs::path old_cwd_;
};

TEST_F(SaveTable, AnEmptyTableIsSixtyBytes) {
    savehighscores();
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += kEmptyLine;
    EXPECT_EQ(read_file("DATA.BLS"), expected);
    EXPECT_EQ(expected.size(), 60u);
}

TEST_F(SaveTable, EachEntryIsNameColonPointsSemicolonCrCrLf) {
    set_entry(0, "ABC", 500);
    set_entry(1, "ABCDEFGHIJ", INT32_MAX);
    set_entry(2, "X;Y Z", -5);
    set_entry(3, "", 700);
    set_entry(4, "\x84\xe1\xff", 100);
    set_entry(9, "LAST", INT32_MIN);
    savehighscores();
    std::string expected = "\x41\x42\x43\x3a\x35\x30\x30\x3b\x0d\x0d\x0a"s +
                           "ABCDEFGHIJ:2147483647;\r\r\n" + "X;Y Z:-5;\r\r\n" + ":700;\r\r\n" +
                           "\x84\xe1\xff:100;\r\r\n";
    for (int i = 5; i < 9; ++i) expected += kEmptyLine;
    expected += "LAST:-2147483648;\r\r\n";
    EXPECT_EQ(read_file("DATA.BLS"), expected);
}

TEST_F(SaveTable, ASavedTableLoadsUnchanged) {
    const char* names[10] = {"ABCDEFGHIL",           "NONAME", "",           "a b;c", "\x1b\t\x7f",
                             "\x80\x84\x8e\xe1\xff", "9",      ";;;;;;;;;;", " ",     "-"};
    const std::int32_t points[10] = {INT32_MAX, 2000, 1000, 900, 900, 100, 0, -1, -100, INT32_MIN};
    for (int i = 0; i < 10; ++i) set_entry(i, names[i], points[i]);
    savehighscores();
    const std::string first = read_file("DATA.BLS");
    clear_table();
    loadhighscores();
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(scores[i].name, names[i]) << "entry " << i;
        EXPECT_EQ(scores[i].points, points[i]) << "entry " << i;
    }
    savehighscores();
    EXPECT_EQ(read_file("DATA.BLS"), first);
}

TEST_F(SaveTable, ASavedFileReplacesAnyOldOneWhole) {
    std::ofstream("DATA.BLS", std::ios::binary) << std::string(5000, 'x');
    set_entry(0, "A", 1);
    savehighscores();
    std::string expected = "A:1;\r\r\n";
    for (int i = 1; i < 10; ++i) expected += kEmptyLine;
    EXPECT_EQ(read_file("DATA.BLS"), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(SaveTable, ALinkIsSavedThroughAndStaysALink) {
    // A relative link into another directory, and a chain of two links ending in a file
    // that does not exist yet.
    fs::create_directories("store/deep");
    std::ofstream("store/real.bls", std::ios::binary) << kOldFile;
    fs::create_symlink("store/real.bls", "DATA.BLS");
    set_entry(0, "NEW", 500);
    savehighscores();
    EXPECT_TRUE(fs::is_symlink("DATA.BLS"));
    EXPECT_EQ(read_file("store/real.bls").substr(0, 11), "NEW:500;\r\r\n");
    EXPECT_EQ(stray_files(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator("store"), fs::directory_iterator()), 2);

    fs::remove("DATA.BLS");
    fs::create_symlink("store/hop", "DATA.BLS");
    fs::create_symlink("deep/new.bls", "store/hop");
    loadhighscores();  // the table the links now lead to: none yet
    set_entry(0, "NEW", 500);
    savehighscores();
    EXPECT_TRUE(fs::is_symlink("DATA.BLS") && fs::is_symlink("store/hop"));
    EXPECT_EQ(read_file("store/deep/new.bls").substr(0, 11), "NEW:500;\r\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("store/deep"), fs::directory_iterator()), 1);
}

TEST_F(SaveTable, TheFileKeepsItsPermissions) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    fs::permissions("DATA.BLS",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    savehighscores();
    EXPECT_EQ(read_file("DATA.BLS").size(), 60u);
    EXPECT_EQ(fs::status("DATA.BLS").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveTable, NoRoomForTheTemporaryFileLeavesTheOldFile) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    set_entry(0, "NEW", 500);
    // With no file descriptor left, the temporary file cannot be created.
    ASSERT_EQ(save_in_child([] {
                  const rlimit limit{0, 0};
                  ::setrlimit(RLIMIT_NOFILE, &limit);
              }),
              0);
    EXPECT_EQ(read_file("DATA.BLS"), kOldFile);
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(SaveTable, OtherFilesUnderSimilarNamesAreLeftAlone) {
    // Whatever carries the old fixed temporary name, even a directory, neither blocks the
    // save nor is touched by it.
    fs::create_directory("DATA.BLS.tmp");
    std::ofstream("DATA.BLS.XXXXXX", std::ios::binary) << "mine";
    set_entry(0, "NEW", 500);
    savehighscores();
    EXPECT_EQ(read_file("DATA.BLS").substr(0, 11), "NEW:500;\r\r\n");
    EXPECT_TRUE(fs::is_directory("DATA.BLS.tmp"));
    EXPECT_EQ(read_file("DATA.BLS.XXXXXX"), "mine");
    EXPECT_EQ(stray_files(), 2);
}

TEST_F(SaveTable, AWriteErrorLeavesTheOldFileAndRemovesTheTemporaryOne) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    set_entry(0, "NEW", 500);
    // A file size limit makes the write fail part-way, as a full disk would.
    ASSERT_EQ(save_in_child([] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{20, 20};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
              }),
              0);
    EXPECT_EQ(read_file("DATA.BLS"), kOldFile);
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(SaveTable, AFailedRenameRemovesTheTemporaryFile) {
    fs::create_directory("DATA.BLS");  // a file cannot be renamed over a directory
    set_entry(0, "NEW", 500);
    savehighscores();
    EXPECT_TRUE(fs::is_directory("DATA.BLS"));
    EXPECT_EQ(stray_files(), 0);
}

TEST_F(SaveTable, AReadOnlyFileOrDirectoryIsNotWritten) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    // Modes do not stop root, so as root the check runs as an ordinary user in a child.
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(".", kNobody, kNobody), 0);
        ASSERT_EQ(::chown("DATA.BLS", kNobody, kNobody), 0);
    }
    set_entry(0, "NEW", 500);
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(err, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err, 2);
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        std::error_code ec;
        fs::permissions("DATA.BLS", fs::perms::owner_read, ec);
        savehighscores();
        bool ok = read_file("DATA.BLS") == kOldFile;
        fs::permissions("DATA.BLS", fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec, ec);
        savehighscores();
        ok = ok && read_file("DATA.BLS") == kOldFile && stray_files() == 0;
        ::_exit(ok ? 0 : 1);
    }
    ::close(err);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Each failed save says so in one line, and why.
    EXPECT_EQ(read_file("err.txt"),
              "bloxen: the scores were not saved: DATA.BLS: Permission denied\n"
              "bloxen: the scores were not saved: cannot make a file in .: Permission denied\n");
}

// What the platform is told to show the player: the word of a save that failed.
struct SaidLog final : Backend {
    std::vector<std::string> said;
    void present(Frame&) override {}
    void wait_for_keys(bool) override {}
    void delay(unsigned) override {}
    std::int32_t bios_ticks() override { return 0; }
    void tone(unsigned) override {}
    std::uint32_t time_seed() override { return 0; }
    void say(const std::string& text) override { said.push_back(text); }
};

// A player who started the game from a launcher sees no stderr: the screen says where (the
// folder's whole name, never ".") and why, and for the working directory what to do.
TEST_F(SaveTable, AFailedSaveIsShownWithTheWholeFolderAndWhatToDo) {
    fs::create_directory("DATA.BLS");
    const struct {
        std::string data_dir;
        std::string shown;
    } cases[] = {
        {"", "Scores not saved in " + dir_.string() +
                 ":\nDATA.BLS is not a plain file\nStart bloxen with --user-data to keep them"},
        {(dir_ / "gone").string(),
         "Scores not saved in " + (dir_ / "gone").string() + ":\nNo such file or directory"},
    };
    for (const auto& c : cases) {
        SaidLog* log = fixtures::use_backend(std::make_unique<SaidLog>());
        data_dir::set(c.data_dir);
        set_entry(0, "NEW", 500);
        savehighscores();
        data_dir::set("");
        EXPECT_EQ(log->said, std::vector<std::string>{c.shown});
    }
    fixtures::use_script("");
}

TEST_F(SaveTable, AProgramKilledBeforeTheRenameLeavesTheOldFile) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    set_entry(0, "NEW", 500);
    ASSERT_EQ(
        save_in_child([] { replace_file::set_before_rename_hook([] { std::raise(SIGKILL); }); }),
        128 + SIGKILL);
    EXPECT_EQ(read_file("DATA.BLS"), kOldFile);
    // The new table was whole in its temporary file, which stays behind untouched; the next
    // save goes through on a file of its own.
    ASSERT_EQ(stray_files(), 1);
    std::string written;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().filename() != "DATA.BLS") written = read_file(entry.path());
    }
    EXPECT_EQ(written.substr(0, 11), "NEW:500;\r\r\n");
    savehighscores();
    EXPECT_EQ(read_file("DATA.BLS"), written);
    EXPECT_EQ(stray_files(), 1);
}

// A game's entry, ranked in as the name entry leaves it.
void enter(const char* name, std::int32_t points) {
    const int at = ranking::make_room(scores, points);
    ASSERT_GE(at, 0);
    set_entry(at, name, points);
    ranking::unsaved.push_back(scores[at]);
}

// Runs `body` in a child with its stderr in err.txt; true when it exits with 0.
bool in_child(void (*body)()) {
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err, 2);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(err);
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The table read at the start cannot be read again when the game saves: the file stays as it
// is, one line says why, and the entry goes in at the next save that can read it.
TEST_F(SaveTable, ATableThatCannotBeReadAgainIsNotSavedOver) {
    struct Fault {
        const char* what;
        void (*apply)();
        void (*undo)();
        const char* says;
    };
    static const Fault faults[] = {
        {"an I/O error",
         [] {
             data_file::set_read_call([](int, void*, std::size_t) -> std::ptrdiff_t {
                 errno = EIO;
                 return -1;
             });
         },
         [] { data_file::set_read_call(nullptr); }, "DATA.BLS: Input/output error"},
        {"no descriptor left",
         [] {
             rlimit limit{};
             ::getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = 0;
             ::setrlimit(RLIMIT_NOFILE, &limit);
         },
         [] {
             rlimit limit{};
             ::getrlimit(RLIMIT_NOFILE, &limit);
             limit.rlim_cur = limit.rlim_max;
             ::setrlimit(RLIMIT_NOFILE, &limit);
         },
         "DATA.BLS: Too many open files"},
        // Modes do not stop root: the child drops to nobody.
        {"made unreadable during the game",
         [] { fs::permissions("DATA.BLS", fs::perms::owner_write); },
         [] { fs::permissions("DATA.BLS", fs::perms::owner_read | fs::perms::owner_write); },
         "DATA.BLS: Permission denied"},
    };
    static const Fault* fault = nullptr;
    constexpr uid_t kNobody = 65534;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        fault = &f;
        std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(".", kNobody, kNobody), 0);
            ASSERT_EQ(::chown("DATA.BLS", kNobody, kNobody), 0);
        }
        EXPECT_TRUE(in_child([] {
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
            loadhighscores();
            enter("NEW", 500);
            fault->apply();
            savehighscores();
            fault->undo();
            EXPECT_EQ(read_file("DATA.BLS"), kOldFile);
            savehighscores();
            EXPECT_EQ(read_file("DATA.BLS").substr(0, 20), "NEW:500;\r\r\nOLD:1;\r\r\n");
        }));
        EXPECT_EQ(read_file("err.txt"),
                  std::string("bloxen: the scores were not saved: ") + f.says + "\n");
    }
}

// With --record the game reads a copy of the table kept for the recording; a save still takes
// in what another copy saved to the file meanwhile.
TEST_F(SaveTable, ARecordingKeepsWhatAnotherCopySaved) {
    std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
    EXPECT_TRUE(in_child([] {
        data_file::use_copy(std::nullopt, false);
        loadhighscores();
        std::ofstream("DATA.BLS", std::ios::binary) << "OTHER:700;\r\r\n" << kOldFile;
        enter("NEW", 500);
        savehighscores();
        EXPECT_EQ(read_file("DATA.BLS").substr(0, 33),
                  "OTHER:700;\r\r\nNEW:500;\r\r\nOLD:1;\r\r\n");
    }));
    EXPECT_EQ(read_file("err.txt"), "");
}

// Something other than a plain file put in DATA.BLS's place while the save wrote its
// temporary file is left there, and the save fails with one line.
TEST_F(SaveTable, WhatTakesTheFilesPlaceDuringASaveIsLeftAlone) {
    struct Swap {
        const char* what;
        void (*make)();
        fs::file_type stays;
    };
    static const Swap swaps[] = {
        {"a pipe", [] { ::mkfifo("DATA.BLS", 0600); }, fs::file_type::fifo},
        {"a link", [] { fs::create_symlink("elsewhere.bls", "DATA.BLS"); }, fs::file_type::symlink},
        {"a directory", [] { fs::create_directory("DATA.BLS"); }, fs::file_type::directory},
    };
    static const Swap* swap = nullptr;
    for (const Swap& s : swaps) {
        SCOPED_TRACE(s.what);
        swap = &s;
        std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
        std::ofstream("elsewhere.bls", std::ios::binary) << kOldFile;
        loadhighscores();
        set_entry(0, "NEW", 500);
        replace_file::set_before_rename_hook([] {
            fs::remove("DATA.BLS");
            swap->make();
        });
        ::testing::internal::CaptureStderr();
        savehighscores();
        const std::string err = ::testing::internal::GetCapturedStderr();
        replace_file::set_before_rename_hook(nullptr);
        EXPECT_EQ(fs::symlink_status("DATA.BLS").type(), s.stays);
        EXPECT_EQ(read_file("elsewhere.bls"), kOldFile);
        EXPECT_EQ(stray_files(), 0);
        EXPECT_EQ(err, "bloxen: the scores were not saved: DATA.BLS is not a plain file\n");
        fs::remove_all("DATA.BLS");
    }
}

// Sets a file's (or link's own) modification time `seconds` into the past.
void age(const char* name, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

TEST_F(SaveTable, ASaveRemovesTemporaryFilesLeftByEarlierRunsOnly) {
    struct Leftover {
        const char* name;
        int age_seconds;
        bool removed;
    };
    const Leftover cases[] = {
        {"DATA.BLS.bloxen-save-ab3xy9k2", 120, true},  // a save killed two minutes ago
        {"DATA.BLS.bloxen-save-zz000000", 3600 * 24, true},
        {"DATA.BLS.bloxen-save-fresh123", 10, false},  // another copy may be saving right now
        // The player's own files, whatever their names look like.
        {"DATA.BLS.backup", 120, false},
        {"DATA.BLS.README", 120, false},
        {"DATA.BLS.saved1", 120, false},
        {"DATA.BLS.201912", 120, false},
        {"DATA.BLS.aB3xY9", 120, false},  // the names of older versions are a person's too
        {"DATA.BLS.bloxen-save-AB3XY9K2", 120, false},
        {"DATA.BLS.bloxen-save-ab3xy9k", 120, false},
        {"OTHER.BL.bloxen-save-ab3xy9k2", 120, false},
        {"DATA.BLS.bloxen-save-bigbig00", 120, false},  // larger than any table
        {"DATA.BLS.bloxen-save-dir00000", 120, false},  // a directory
        {"DATA.BLS.bloxen-save-link0000", 120, false},  // a link, even to a leftover
    };
    for (const Leftover& c : cases) {
        const std::string name = c.name;
        if (name.ends_with("dir00000")) {
            fs::create_directory(name);
        } else if (name.ends_with("link0000")) {
            fs::create_symlink("DATA.BLS.bloxen-save-ab3xy9k2", name);
        } else {
            std::ofstream(name, std::ios::binary)
                << (name.ends_with("bigbig00") ? std::string(5000, 'x') : "HALF:1;\r\r\n");
        }
        age(c.name, c.age_seconds);
    }
    set_entry(0, "NEW", 500);
    savehighscores();
    EXPECT_EQ(read_file("DATA.BLS").substr(0, 11), "NEW:500;\r\r\n");
    for (const Leftover& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(c.name)), !c.removed) << c.name;
    }
}

}  // namespace
