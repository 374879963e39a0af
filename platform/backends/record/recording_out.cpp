#include "platform/backends/record/recording_out.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

FileOut::FileOut(std::FILE* out, std::string name)
    : seekable(std::fseek(out, 0, SEEK_END) == 0), out_(out), name_(std::move(name)) {
    // Each line goes to the file as it is written, so that a failed write is seen at the line
    // it cut (see flush).
    if (seekable) std::setvbuf(out_, nullptr, _IONBF, 0);
    whole_ = std::ftell(out_);
}

void FileOut::put(const std::string& text) {
    if (out_) std::fputs(text.c_str(), out_);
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

void MemoryOut::put(const std::string& text) {
    text_.erase(at_, text.size()).insert(at_, text);
    at_ += text.size();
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

void MemoryOut::insert(long at, const std::string& text) {
    if (at < 0 || std::size_t(at) > text_.size()) return;
    text_.insert(std::size_t(at), text);
    if (at_ >= std::size_t(at)) at_ += text.size();
}
