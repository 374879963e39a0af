#include "platform/backends/record/recording_out.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

class FileOut final : public RecordingOut {
  public:
    FileOut(std::FILE* out, std::string name)
        : RecordingOut(std::fseek(out, 0, SEEK_END) == 0), out_(out), name_(std::move(name)) {
        // Each line goes to the file as it is written, so that a failed write is seen at the
        // line it cut (see flush).
        if (seekable) std::setvbuf(out_, nullptr, _IONBF, 0);
        whole_ = std::ftell(out_);
    }
    ~FileOut() override { close(); }

    void put(const std::string& text) override {
        if (out_) std::fputs(text.c_str(), out_);
    }
    bool seek(long at) override { return out_ && std::fseek(out_, at, SEEK_SET) == 0; }
    long tell() const override { return out_ ? std::ftell(out_) : 0; }

    // Mended: a recording holds whole lines only. One cut by a full disk ended inside a line,
    // which a replay refused or read as another key. A recording that cannot be written is
    // cut back to its last whole line and stops there, said once; the game goes on.
    void flush() override {
        if (!out_) return;
        if (std::fflush(out_) == 0 && !std::ferror(out_)) {
            whole_ = std::ftell(out_);
            return;
        }
        std::fprintf(stderr, "bloxen: cannot write the recording %s: %s; it ends here\n",
                     name_.c_str(), std::strerror(errno));
        if (seekable && whole_ >= 0) (void)::ftruncate(::fileno(out_), off_t(whole_));
        close();
    }

    void close() override {
        if (out_) std::fclose(out_);
        out_ = nullptr;
    }

  private:
    std::FILE* out_;
    std::string name_;
    long whole_ = -1;  // where the last whole line ends
};

class MemoryOut final : public RecordingOut {
  public:
    explicit MemoryOut(std::string& text) : RecordingOut(true), text_(text) { text_.clear(); }

    void put(const std::string& text) override {
        text_.erase(at_, text.size()).insert(at_, text);
        at_ += text.size();
    }
    bool seek(long at) override {
        if (at < 0 || std::size_t(at) > text_.size()) return false;
        at_ = std::size_t(at);
        return true;
    }
    long tell() const override { return long(at_); }
    void insert(long at, const std::string& text) override {
        if (at < 0 || std::size_t(at) > text_.size()) return;
        text_.insert(std::size_t(at), text);
        if (at_ >= std::size_t(at)) at_ += text.size();
    }
    void clear() override {
        text_.clear();
        at_ = 0;
    }

  private:
    std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<RecordingOut> recording_to_file(std::FILE* out, std::string name) {
    return std::make_unique<FileOut>(out, std::move(name));
}

std::unique_ptr<RecordingOut> recording_to_memory(std::string& text) {
    return std::make_unique<MemoryOut>(text);
}
