// Where DATA.BLS leads: a save goes through a chain of links the system would follow, and is
// refused with one line, leaving every link and node as it was, where no plain file is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "highscore/table.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

const std::string kOldFile = "OLD:1;\r\r\n";

class SavePlace : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        fs::current_path(fixtures::temp_dir("save-place"));
    }
    void TearDown() override { fs::current_path(old_cwd_); }

    static void set_new_entry() {
        std::memset(scores[0].name, 0, sizeof scores[0].name);
        std::strcpy(scores[0].name, "NEW");
        scores[0].points = 500;
    }

  private:
    fs::path old_cwd_;
};

// Every name under the working directory with what it is: a link and where it leads, or the
// kind of node.
std::map<std::string, std::string> listing() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const fs::file_status st = fs::symlink_status(entry.path());
        found[entry.path().string()] = fs::is_symlink(st)
                                           ? "-> " + fs::read_symlink(entry.path()).string()
                                           : std::to_string(int(st.type()));
    }
    return found;
}

// A chain of `links` links, DATA.BLS -> chain/1 -> ... -> `end`.
void make_chain(int links, const std::string& end) {
    fs::create_directories("chain");
    std::string to = "chain/1";
    fs::create_symlink(to, "DATA.BLS");
    for (int i = 1; i < links; ++i) {
        const std::string next = std::to_string(i + 1);
        fs::create_symlink(i + 1 == links ? "../" + end : next, "chain/" + std::to_string(i));
    }
    if (links == 1) {
        fs::remove("DATA.BLS");
        fs::create_symlink(end, "DATA.BLS");
    }
}

TEST_F(SavePlace, ThatIsNoPlainFileIsRefusedWithALineAndLeftAsItWas) {
    struct Place {
        const char* what;
        std::function<bool()> make;  // false: this machine cannot make it
        const char* real;            // the plain file saved into, or null for a refused save
    };
    const Place places[] = {
        {"a pipe", [] { return ::mkfifo("DATA.BLS", 0600) == 0; }, nullptr},
        {"a link to a pipe",
         [] {
             fs::create_directory("pipes");
             fs::create_symlink("pipes/table", "DATA.BLS");
             return ::mkfifo("pipes/table", 0600) == 0;
         },
         nullptr},
        // The null device's own numbers, made here (it takes root, and a machine that lets it).
        {"a device node", [] { return ::mknod("DATA.BLS", S_IFCHR | 0666, makedev(1, 3)) == 0; },
         nullptr},
        {"a directory", [] { return fs::create_directory("DATA.BLS"); }, nullptr},
        {"17 links to a file",
         [] {
             std::ofstream("real.bls", std::ios::binary) << kOldFile;
             make_chain(17, "real.bls");
             return true;
         },
         "real.bls"},
        {"40 links to a file",
         [] {
             std::ofstream("real.bls", std::ios::binary) << kOldFile;
             make_chain(40, "real.bls");
             return true;
         },
         "real.bls"},
        {"41 links to a file",
         [] {
             std::ofstream("real.bls", std::ios::binary) << kOldFile;
             make_chain(41, "real.bls");
             return true;
         },
         nullptr},
        {"a loop of links",
         [] {
             fs::create_symlink("LOOP", "DATA.BLS");
             fs::create_symlink("DATA.BLS", "LOOP");
             return true;
         },
         nullptr},
        {"a link into a missing directory",
         [] {
             fs::create_symlink("gone/DATA.BLS", "DATA.BLS");
             return true;
         },
         nullptr},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        if (!place.make()) {
            std::cout << "not tried here: " << place.what << "\n";
            continue;
        }
        const auto before = listing();
        loadhighscores();
        set_new_entry();
        ::testing::internal::CaptureStderr();
        savehighscores();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(listing(), before);
        if (place.real) {
            EXPECT_EQ(read_file(place.real).substr(0, 11), "NEW:500;\r\r\n");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_TRUE(err.starts_with("bloxen: the scores were not saved: ")) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
}

// In a folder like /tmp (sticky, everyone may write) a link is followed only when it is the
// player's or the folder owner's, as the system follows links there: another user's
// DATA.BLS link must not have the save replace a file of the player's.
TEST_F(SavePlace, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a link of another user's takes root";
    constexpr uid_t kPlayer = 0;
    constexpr uid_t kOther = 65534;
    struct Case {
        const char* what;
        fs::perms folder_mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool followed;
    };
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    const Case cases[] = {
        {"another user's link in a shared folder", shared, kPlayer, kOther, false},
        {"the player's own link there", shared, kPlayer, kPlayer, true},
        {"the folder owner's link", shared, kOther, kOther, true},
        {"another user's link in a folder without the sticky bit", fs::perms::all, kPlayer, kOther,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path top = fs::current_path();
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        std::ofstream("mine.bls", std::ios::binary) << kOldFile;
        fs::create_directory("shared");
        fs::create_symlink("../mine.bls", "shared/DATA.BLS");
        ASSERT_EQ(::lchown("shared/DATA.BLS", c.link_owner, c.link_owner), 0);
        ASSERT_EQ(::chown("shared", c.folder_owner, c.folder_owner), 0);
        fs::permissions("shared", c.folder_mode);
        fs::current_path("shared");
        loadhighscores();
        set_new_entry();
        ::testing::internal::CaptureStderr();
        savehighscores();
        const std::string err = ::testing::internal::GetCapturedStderr();
        fs::current_path(top);
        EXPECT_TRUE(fs::is_symlink("shared/DATA.BLS"));
        if (c.followed) {
            EXPECT_EQ(read_file("mine.bls").substr(0, 11), "NEW:500;\r\r\n");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(read_file("mine.bls"), kOldFile);
            EXPECT_EQ(err,
                      "bloxen: the scores were not saved: DATA.BLS: another user's symbolic link "
                      "in a shared folder is not followed\n");
        }
    }
}

}  // namespace
