#include "platform/backends/record/recording_out.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

FileOut::FileOut(std::FILE* out, std::string name)
    : seekable(std::fseek(out, 0, SEEK_END) == 0), out_(out), name_(std::move(name)) {
    // Each line goes to the file as it is written, so that a failed write is seen at the line
    // it cut (see flush).
    if (seekable) std::setvbuf(out_, nullptr, _IONBF, 0);
    whole_ = std::ftell(out_);
}

void FileOut::put(const char* text, std::size_t size) {
    if (out_) std::fwrite(text, 1, size, out_);
}

bool FileOut::seek(long at) {
    return out_ && std::fseek(out_, at, SEEK_SET) == 0;
}

long FileOut::tell() const {
    return out_ ? std::ftell(out_) : 0;
}

// Mended: a recording holds whole lines only. One cut by a full disk ended inside a line,
// which a replay refused or read as another key. A recording that cannot be written is cut
// back to its last whole line and stops there, said once; the game goes on.
void FileOut::flush() {
    if (!out_) return;
    if (std::fflush(out_) == 0 && !std::ferror(out_)) {
        whole_ = std::ftell(out_);
        return;
    }
    std::fprintf(stderr, "bloxen: cannot write the recording %s: %s; it ends here\n", name_.c_str(),
                 std::strerror(errno));
    if (seekable && whole_ >= 0) (void)::ftruncate(::fileno(out_), off_t(whole_));
    close();
}

void FileOut::close() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void MemoryOut::put(const char* text, std::size_t size) {
    const std::size_t over = std::min(size, text_.size() - at_);
    std::memcpy(text_.data() + at_, text, over);
    text_.append(text + over, size - over);
    at_ += size;
}

bool MemoryOut::seek(long at) {
    if (at < 0 || std::size_t(at) > text_.size()) return false;
    at_ = std::size_t(at);
    return true;
}

void MemoryOut::clear() {
    text_.clear();
    at_ = 0;
}

void MemoryOut::insert(long at, const char* text, std::size_t size) {
    if (at < 0 || std::size_t(at) > text_.size()) return;
    // What stands from `at` on moves along, and the text goes in the room it leaves.
    const std::size_t from = std::size_t(at);
    const std::size_t moved = text_.size() - from;
    text_.append(text, size);
    std::memmove(text_.data() + from + size, text_.data() + from, moved);
    std::memcpy(text_.data() + from, text, size);
    if (at_ >= from) at_ += size;
}
