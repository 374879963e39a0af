// When the desktop starts its controller support: only once a device it could open is there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backends/desktop/desktop_sdl_pad_watch.h"
#include "support/fixtures.h"

namespace {

namespace fs = std::filesystem;

struct DeviceCase {
    const char* what;
    std::vector<std::string> names;
    fs::perms perms;
    bool readable;
};

TEST(SdlPadWatch, ControllerSupportWaitsForAnEventDeviceThisProcessMayRead) {
    // Whoever may read anything finds an unreadable node readable too.
    const bool reads_all = ::geteuid() == 0;
    const DeviceCase cases[] = {
        {"no devices", {}, fs::perms::owner_read, false},
        {"only nodes that are not event devices",
         {"mice", "js0", "by-id"},
         fs::perms::owner_read,
         false},
        {"a readable event device among others", {"mice", "event7"}, fs::perms::owner_read, true},
        {"an event device only its group may read", {"event3"}, fs::perms::group_read, reads_all},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = fixtures::temp_dir("pad-watch");
        for (const std::string& name : c.names) {
            std::ofstream(dir / name).put('\0');
            fs::permissions(dir / name, c.perms);
        }
        EXPECT_EQ(desktop::SdlPadWatch::readable_device(dir.c_str()), c.readable);
    }
    EXPECT_FALSE(desktop::SdlPadWatch::readable_device("/nonexistent/input"));
}

}  // namespace
