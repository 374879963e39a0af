/*
 * Renders a square wave into a WAV file as virtual time passes. open() writes a header with a data
 * size of 0, set_tone() and advance() add samples, and close() goes back to write the header again
 * with the size then known.
 */
#include "platform/wav_writer.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::int16_t kAmplitude = 8000;

// Low byte first, as WAV requires, whatever the byte order of the machine.
void put_le(std::FILE* f, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xFF), f);
}

void write_header(std::FILE* f, std::uint32_t data_bytes) {
    std::fputs("RIFF", f);
    put_le(f, 36 + data_bytes, 4);
    std::fputs("WAVEfmt ", f);
    put_le(f, 16, 4);
    put_le(f, 1, 2);  // PCM
    put_le(f, 1, 2);  // mono
    put_le(f, WavWriter::kSampleRate, 4);
    put_le(f, WavWriter::kSampleRate * 2, 4);
    put_le(f, 2, 2);
    put_le(f, 16, 2);
    std::fputs("data", f);
    put_le(f, data_bytes, 4);
}

}  // namespace

bool WavWriter::open(const std::string& path, std::string* error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    write_header(file_, 0);
    return true;
}

void WavWriter::put(std::int16_t sample) {
    // The cast keeps the two's complement bits: -8000 becomes 0xE0C0, stored as C0 E0.
    put_le(file_, std::uint16_t(sample), 2);
}

void WavWriter::set_tone(unsigned hz) {
    // Repeating the current tone must not restart its period, or the wave would jump.
    if (hz == hz_) return;
    hz_ = hz;
    // Every tone starts at the beginning of its period, so captures are repeatable.
    phase_ = 0.0;
}

void WavWriter::advance(std::int64_t ms) {
    if (!file_ || ms <= 0) return;
    elapsed_ms_ += ms;
    // Count samples from the total time, so many short steps add up without drift.
    const std::int64_t target = elapsed_ms_ * kSampleRate / 1000;
    // The phase runs from 0 to 1 over one period, high in the first half: 441 Hz steps by 0.01,
    // about 100 samples a period.
    const double step = double(hz_) / kSampleRate;
    for (; samples_ < target; ++samples_) {
        if (hz_ == 0) {
            put(0);
            continue;
        }
        put(phase_ < 0.5 ? kAmplitude : std::int16_t(-kAmplitude));
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
}

void WavWriter::close() {
    if (!file_) return;
    std::fflush(file_);
    const std::uint64_t bytes = std::uint64_t(samples_) * 2;
    if (std::fseek(file_, 0, SEEK_SET) == 0) {
        write_header(file_, std::uint32_t(bytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : bytes));
    }
    std::fclose(file_);
    file_ = nullptr;
}
