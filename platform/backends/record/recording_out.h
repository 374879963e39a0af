// Where a recording's lines go: a file, written through at every line so that a recording cut
// off by a kill or a full disk still holds every whole line until then; a pipe, which cannot
// go back; or memory, for a recording the program sends itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class RecordingOut {
  public:
    explicit RecordingOut(bool can_seek) : seekable(can_seek) {}
    virtual ~RecordingOut() = default;

    // Whether a line already written can be written again in place (the growing `wait`).
    const bool seekable;
    // Writes over what stands from the current place on, or adds at the end.
    virtual void put(const std::string& text) = 0;
    virtual bool seek(long at) = 0;
    virtual long tell() const = 0;
    // The lines so far are whole and kept; said once and stopped when they cannot be.
    virtual void flush() {}
    virtual void close() {}
    // Begins again with nothing written, and puts text in before what stands at `at`, the
    // current place moving along (memory only).
    virtual void clear() {}
    virtual void insert(long /*at*/, const std::string& /*text*/) {}
};

// Onto an open stream, closed at the end; `name` is the file's for messages.
std::unique_ptr<RecordingOut> recording_to_file(std::FILE* out, std::string name);

// Into `text`, which the caller keeps and may read between the game's looks.
std::unique_ptr<RecordingOut> recording_to_memory(std::string& text);
