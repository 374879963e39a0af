// A line for the player when a library crashes while the program has its standard error muted
// (starting the video, where the display libraries' chatter is kept off the terminal): the
// crash then still says what failed, and the program ends with status 1 as when no window opens.
#pragma once

#include <string_view>

namespace desktop {

class SdlCrashNote {
  public:
    // Keeps standard error as it is now, for the line.
    SdlCrashNote();
    ~SdlCrashNote();
    SdlCrashNote(const SdlCrashNote&) = delete;
    SdlCrashNote& operator=(const SdlCrashNote&) = delete;

    // What a crash from now on says (one line, cut to a few hundred bytes).
    void say(std::string_view line);
};

}  // namespace desktop
