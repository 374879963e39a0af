// Recording a session as a script that the scripted mode replays exactly.
//
// The game sees only the clock's ticks at each look and the keys found there, so the recorder
// hands the game the scripted mode's own virtual clock, kept up with the real one at every
// look: a tick that passes is a `wait`, a clock that ran ahead (a late delay, a tick missed
// during a cue) is caught up with a `clock` line, and each keystroke the real backend brings
// reaches the game at a look, one per look, as the script will bring it. The seed that
// randomize takes goes in just before the keystroke that led to it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/backend.h"

// Wraps `inner` (the desktop) and writes the script to `path`, flushed after every
// keystroke; null with `error` set when the file cannot be made.
std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, const std::string& path,
                                       std::string* error);

// The same onto a stream of one's own, which the recorder closes.
std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, std::FILE* out);

// A recording kept in memory, for the program to send itself.
struct MemoryRecording {
    std::string text;     // the recording so far, whole lines only between the game's looks
    bool game = false;    // a game began in it
    int games_begun = 0;  // in the whole session
    // A comment (without its "# ") for game `note_game` of the session, put in at the next
    // look right before that game's seed line; dropped when another game began since, or
    // when the game is no longer in the recording.
    std::string note;
    int note_game = 0;
};

// Asked each time the game is back where a start of the program leaves it (at the menu, after
// a game, the table or the credits), with the recording so far: true begins a new recording
// there, which a replay runs on its own.
using RecordingCut = bool (*)(const MemoryRecording&);

// Wraps `inner` and writes the script into `book`, which the caller keeps.
std::unique_ptr<Backend> make_memory_recorder(std::unique_ptr<Backend> inner, MemoryRecording& book,
                                              RecordingCut cut);

// The script line that types this keystroke word: `key NAME`, `type C` or `raw SCAN CHAR`.
std::string script_line_for_key(std::uint16_t word);
