// What the command line chose (startup.cpp), handed to the program's composition root: the
// native program's select.cpp, the node program's script/script_select.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/backends/desktop/desktop_options.h"
#include "platform/backends/script/script.h"

struct BackendChoice {
    std::optional<Script> script;  // headless when set, unless replayed
    bool replay = false;           // the script played back in the window
    bool check = false;            // the script checked headless, its games reported
    std::string wav_path;          // speaker capture of a headless run
    desktop::Options desktop;      // the window otherwise
    std::string record_path;       // the desktop's session written here as a script
    std::string hall;              // each game ended in the window sent there
};

// Whether `url` can be a hall's address: http:// or https://.
bool hall_address(const std::string& url);

// `bloxen --send FILE --hall URL`: sends the recording, prints the hall's answer and ends the
// program: 0 when the hall took it, 1 when it did not (the reason on stderr).
[[noreturn]] void send_recording(const std::string& file, const std::string& hall,
                                 const std::string& name);

// Takes the script over, so a headless run holds it once.
std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error);

// Where the player's settings file says the files go: true for the per-user data directory,
// false for the working directory; none where it says nothing.
std::optional<bool> remembered_user_data();
