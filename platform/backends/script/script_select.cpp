// The node program's composition root: it has no window, so it runs scripts and checks
// recordings, nothing else.
#include "platform/backends/backends.h"
#include "platform/backends/select.h"

#include <cstdio>
#include <cstdlib>

// The check comes first and takes the script without testing for it, so a choice with check set
// must carry one. A replay without check falls through to the error, as does a choice with no
// script.
std::unique_ptr<Backend> select_backend(BackendChoice choice, std::string* error) {
    if (choice.check) return make_check_backend(std::move(*choice.script));
    if (choice.script && !choice.replay) {
        return make_script_backend(std::move(*choice.script), choice.wav_path);
    }
    *error = "this build has no window; it runs scripts only (--script FILE)";
    return nullptr;
}

std::optional<bool> remembered_user_data() {
    return std::nullopt;
}

// Compares the beginning only, in lower case; what follows the scheme is not looked at.
bool hall_address(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Does not return: the process ends with status 2.
void send_recording(const std::string&, const std::string&, const std::string&) {
    std::fputs("bloxen: this build sends to no hall; it runs scripts only (--script FILE)\n",
               stderr);
    std::exit(2);
}
