/*
 * Writes a square wave to a WAV file as virtual time passes. open() puts down a header with a
 * length of zero, advance() turns milliseconds into samples of the current tone through a buffer,
 * and close() goes back to fill in the real length. Write errors are kept in errno_ and end in
 * fail(), which closes the file and may remove it.
 */
#include "platform/backends/script/wav_writer.h"
#include "platform/shown.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::int16_t kAmplitude = 8000;
// The header counts bytes in 32 bits; a longer capture could not say how long it is.
constexpr std::int64_t kMaxDataBytes = 0xFFFFFFF0;

// WAV numbers are little-endian, so the bytes are laid out by shifts, whatever the machine's own
// order.
void le(std::uint8_t* out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t((v >> (8 * i)) & 0xFF);
}

// The RIFF size leaves out its own first 8 bytes, hence 36 of the 44. One second of sound has
// 88200 data bytes and a RIFF size of 88236.
bool write_header(std::FILE* f, std::uint32_t data_bytes) {
    std::uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    le(h + 4, 36 + data_bytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le(h + 16, 16, 4);
    le(h + 20, 1, 2);  // PCM
    le(h + 22, 1, 2);  // mono
    le(h + 24, WavWriter::kSampleRate, 4);
    le(h + 28, WavWriter::kSampleRate * 2, 4);
    le(h + 32, 2, 2);
    le(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    le(h + 40, data_bytes, 4);
    return std::fwrite(h, sizeof h, 1, f) == 1;
}

}  // namespace

bool WavWriter::open(const std::string& path, std::string* error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        *error = "cannot write " + shown::name(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asked of the open handle, so the answer is about the file being written.
    removable_ = ::fstat(::fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
    if (!write_header(file_, 0)) {
        errno_ = errno;
        return fail(error);
    }
    return true;
}

bool WavWriter::flush() {
    if (buffered_ > 0 && std::fwrite(buffer_, buffered_, 1, file_) != 1) {
        errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    buffered_ = 0;
    return true;
}

bool WavWriter::put(std::int16_t sample) {
    // Samples take 2 bytes and the buffer size is even, so it fills exactly.
    if (buffered_ == sizeof buffer_ && !flush()) return false;
    le(buffer_ + buffered_, std::uint16_t(sample), 2);
    buffered_ += 2;
    return true;
}

// errno_ must be set before the call. The message is made first, since closing can change errno.
bool WavWriter::fail(std::string* error) {
    if (error) *error = "cannot write " + shown::name(path_) + ": " + std::strerror(errno_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // What stays on the disk would claim a length it does not have.
    if (removable_) std::remove(path_.c_str());
    return false;
}

void WavWriter::set_tone(unsigned hz) {
    if (hz == hz_) return;
    hz_ = hz;
    // Every tone starts at the beginning of its period, so captures are repeatable.
    phase_ = 0.0;
}

bool WavWriter::advance(std::int64_t ms, std::string* error) {
    // Without an open file this does nothing, so a run without a capture can call it freely.
    if (!file_ || ms <= 0) return true;
    // Two steps of 55 ms reach 2425 and then 4851 samples; rounding each step alone would give
    // 4850.
    elapsed_ms_ += ms;
    // Count samples from the total time, so many short steps add up without drift.
    const std::int64_t target = elapsed_ms_ * kSampleRate / 1000;
    if (target * 2 > kMaxDataBytes) {
        errno_ = EFBIG;
        return fail(error);
    }
    // The part of a period that one sample covers: 441 Hz gives 0.01, about 50 samples high and 50
    // low.
    const double step = double(hz_) / kSampleRate;
    for (; samples_ < target; ++samples_) {
        std::int16_t sample = 0;
        if (hz_ != 0) {
            sample = phase_ < 0.5 ? kAmplitude : std::int16_t(-kAmplitude);
            phase_ += step;
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
        if (!put(sample)) return fail(error);
    }
    return true;
}

bool WavWriter::close(std::string* error) {
    if (!file_) return true;
    errno_ = 0;
    // Buffered samples must go out before the seek, or they would land on the header.
    const bool ok = flush() && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0 &&
                    write_header(file_, std::uint32_t(samples_ * 2)) && std::fflush(file_) == 0;
    if (!ok && errno_ == 0) errno_ = errno != 0 ? errno : EIO;
    std::FILE* file = file_;
    // Cleared before closing, so that fail() does not close the same handle again.
    file_ = nullptr;
    // A failure to close counts only when nothing failed earlier, which keeps the first error for
    // the message.
    if (std::fclose(file) != 0 && ok) errno_ = errno;
    if (errno_ != 0) return fail(error);
    return true;
}
