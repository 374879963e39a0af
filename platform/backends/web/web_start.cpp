// The page's composition root, in place of the command line's (platform/backends/startup.cpp):
// a page has no arguments, so the game always runs on the page's backend, recorded into memory
// as the desktop's --record writes a file; of the scripted mode only the recorder's lines are
// linked in. Nothing leaves the page unless the player sends it.
#include <cstdlib>

#include "platform/backends/backends.h"
#include "platform/backends/record/recorder.h"
#include "platform/startup.h"

namespace {

MemoryRecording recording;
bool anew_asked = false;

void shutdown_backend() {
    backend().shutdown();
}

}  // namespace

// The session's recording since the last one the page took away.
extern "C" const char* bloxen_recording() {
    return recording.text.c_str();
}

// The page took the recording: the next return to the menu begins a new one.
extern "C" void bloxen_recording_taken() {
    anew_asked = true;
}

// A line the page writes for the recording (the hall's ticket of a game) and the session's
// game it belongs to, counted from 1.
extern "C" char* bloxen_note() {
    static char text[64];
    return text;
}
extern "C" void bloxen_note_for(int game) {
    recording.note = bloxen_note();
    recording.note_game = game;
}

void platform_start(int /*argc*/, char** /*argv*/) {
    install_backend(make_memory_recorder(make_web_backend(), recording, [](const MemoryRecording&) {
        const bool anew = anew_asked;
        anew_asked = false;
        return anew;
    }));
    std::atexit(shutdown_backend);
}
