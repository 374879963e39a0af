// Each test's folder in the temporary directory, removed when the test ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace fixtures {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "bloxen-test-";

fs::path own_folder() {
    return fs::temp_directory_path() / (std::string(kPrefix) + std::to_string(::getpid()));
}

// Tests take away write permission to check failed saves; give it back so all can go.
void remove_folder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) return;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
    }
    fs::remove_all(folder, ec);
}

// The folders of test processes that died before they could clean up (a crash, a sanitizer
// report); a running process keeps its own.
void remove_orphans() {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        int pid = 0;
        const char* digits = name.data() + kPrefix.size();
        const auto [end, err] = std::from_chars(digits, name.data() + name.size(), pid);
        if (err != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH) remove_folder(entry.path());
    }
}

class RemoveAtTestEnd : public ::testing::EmptyTestEventListener {
  public:
    RemoveAtTestEnd() : start_dir_(fs::current_path()) {}

    void OnTestEnd(const ::testing::TestInfo&) override {
        const fs::path folder = own_folder();
        std::error_code ec;
        // A test that worked inside its folder leaves through the directory it started in.
        const std::string cwd = fs::current_path(ec).string();
        if (cwd.starts_with(folder.string())) fs::current_path(start_dir_, ec);
        remove_folder(folder);
    }

  private:
    fs::path start_dir_;
};

[[maybe_unused]] const bool kRegistered = [] {
    remove_orphans();
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveAtTestEnd);
    return true;
}();

}  // namespace

fs::path temp_dir(std::string_view name) {
    const fs::path dir = own_folder() / std::string(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace fixtures
