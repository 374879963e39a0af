// Where a recording's lines go: a file, written through at every line so that a recording cut
// off by a kill or a full disk still holds every whole line until then; a pipe, which cannot
// go back; or memory, for a recording the program sends itself. The two kinds take the same
// calls, and a recorder is made for one of them (the page's has memory only, with no calls
// through a table).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Onto an open stream, closed at the end; `name` is the file's for messages.
class FileOut {
  public:
    FileOut(std::FILE* out, std::string name);
    ~FileOut() { close(); }
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;

    // Whether a line already written can be written again in place (the growing `wait`).
    const bool seekable;
    // Writes over what stands from the current place on, or adds at the end.
    void put(const char* text, std::size_t size);
    bool seek(long at);
    long tell() const;
    // The lines so far are whole and kept; said once and stopped when they cannot be.
    void flush();
    void close();
    // Memory's only (below).
    void clear() {}
    void insert(long /*at*/, const char* /*text*/, std::size_t /*size*/) {}

  private:
    std::FILE* out_;
    std::string name_;
    long whole_ = -1;  // where the last whole line ends
};

// Into `text`, which the caller keeps and may read between the game's looks.
class MemoryOut {
  public:
    explicit MemoryOut(std::string& text) : text_(text) { text_.clear(); }

    static constexpr bool seekable = true;
    void put(const char* text, std::size_t size);
    bool seek(long at);
    long tell() const { return long(at_); }
    void flush() {}
    void close() {}
    // Begins again with nothing written.
    void clear();
    // Puts text in before what stands at `at`, the current place moving along.
    void insert(long at, const char* text, std::size_t size);

  private:
    std::string& text_;
    std::size_t at_ = 0;
};
