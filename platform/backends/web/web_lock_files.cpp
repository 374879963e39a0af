// The node program's turns at saving. The WebAssembly C library's file locks do nothing, so a
// lock file beside the table stands in: made only when missing, it holds its holder's process
// id, and one whose holder is gone (a copy killed mid-save) is taken over. Linked into the
// node program only, which it sets up before main.
#include <emscripten.h>

#include <string>

#include "platform/save_turns.h"

namespace {

// 1: taken; 0: another living copy holds it; -1: cannot be made, `why` says why.
EM_JS(int, take_js, (const char* path, char* why, int why_size), {
    const fs = require("fs");
    const file = UTF8ToString(path);
    try {
        const fd = fs.openSync(file, "wx", 0o644);
        fs.writeSync(fd, String(process.pid));
        fs.closeSync(fd);
        return 1;
    } catch (e) {
        if (e.code != "EEXIST") {
            stringToUTF8(file + ": " + (e.code || String(e)), why, why_size);
            return -1;
        }
    }
    let held = "";
    let age = 0;
    try {
        held = fs.readFileSync(file, "utf8");
        age = Date.now() - fs.statSync(file).mtimeMs;
    } catch (e) {
        return 0;  // given back meanwhile: try again
    }
    const pid = Number(held);
    let alive = !(pid > 0) && age < 1000;  // being written at this moment
    if (pid > 0) {
        try {
            process.kill(pid, 0);
            alive = true;
        } catch (e) {
            alive = e.code == "EPERM";
        }
    }
    if (alive) return 0;
    // Taken over by moving it aside first: only a file that still holds the gone copy's id is
    // removed; another's new one is put back.
    const aside = file + "." + process.pid;
    try {
        fs.renameSync(file, aside);
        if (fs.readFileSync(aside, "utf8") != held) fs.linkSync(aside, file);
        fs.unlinkSync(aside);
    } catch (e) {
    }
    return 0;
});

EM_JS(void, give_js, (const char* path), {
    const fs = require("fs");
    const file = UTF8ToString(path);
    try {
        if (fs.readFileSync(file, "utf8") == String(process.pid)) fs.unlinkSync(file);
    } catch (e) {
    }
});

EM_JS(void, nap_js, (unsigned ms),
      { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); });

save_turns::Attempt take(const char* path, std::string* why) {
    char reason[256] = {};
    const int got = take_js(path, reason, int(sizeof reason));
    if (got < 0) *why = reason;
    return got > 0    ? save_turns::Attempt::Got
           : got == 0 ? save_turns::Attempt::Busy
                      : save_turns::Attempt::Failed;
}

const save_turns::LockFiles kLockFiles{take, give_js, nap_js};

[[maybe_unused]] const bool installed = (save_turns::set_lock_files(&kLockFiles), true);

}  // namespace
