// A save that finds the table's lock held (another copy stopped mid-save, or any program)
// waits a few seconds at most while the window keeps answering, then saves and says so; a
// close of the window ends the wait at once, and the program ends after the save.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "highscore/ranking.h"
#include "highscore/table.h"
#include "support/desktop_fake.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldFile = "OLD:1;\r\r\n";

class SaveWait : public ::testing::Test {
  protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        fs::current_path(fixtures::temp_dir("save-wait"));
        std::ofstream("DATA.BLS", std::ios::binary) << kOldFile;
        loadhighscores();
        const int at = ranking::make_room(scores, 500);
        std::strcpy(scores[at].name, "NEW");
        ranking::unsaved.push_back(scores[at]);
        // Another holder of the lock that never lets go.
        held_ = ::open(".", O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held_, LOCK_EX), 0);
    }
    void TearDown() override {
        ::close(held_);
        fs::current_path(old_cwd_);
    }

    // Saves with the window up; what the save said.
    static std::string save() {
        ::testing::internal::CaptureStderr();
        savehighscores();
        return ::testing::internal::GetCapturedStderr();
    }

    fixtures::FakeDesktop desktop_;

  private:
    fs::path old_cwd_;
    int held_ = -1;
};

constexpr const char* kWentAhead =
    "bloxen: another copy of the game is saving the table; saving without waiting for it\n";

TEST_F(SaveWait, GoesAheadAfterAFewSecondsWithTheWindowAnswering) {
    desktop_.send(fixtures::key_event(desktop::Event::KeyDown, usb::kF8));
    EXPECT_EQ(save(), kWentAhead);
    EXPECT_EQ(fixtures::read_file("DATA.BLS").substr(0, 20), "NEW:500;\r\r\nOLD:1;\r\r\n");
    // The window was drawn and its keys taken while the save waited.
    EXPECT_FALSE(desktop_.host->updates.empty());
    EXPECT_TRUE(desktop_.host->events.empty());
    EXPECT_TRUE(desktop_.backend->muted());
}

TEST_F(SaveWait, AClosedWindowEndsTheWaitAndTheProgramAfterTheSave) {
    desktop_.send(desktop::Event{desktop::Event::Quit});
    EXPECT_EQ(save(), kWentAhead);
    EXPECT_EQ(fixtures::read_file("DATA.BLS").substr(0, 20), "NEW:500;\r\r\nOLD:1;\r\r\n");
    EXPECT_EXIT(desktop_.backend->wait_for_keys(true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
