// The speaker over virtual time, written as mono 16-bit 44100 Hz PCM.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
  public:
    static constexpr int kSampleRate = 44100;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter() { close(nullptr); }

    bool open(const std::string& path, std::string* error);
    bool is_open() const { return file_ != nullptr; }

    // `ms` more milliseconds of the current tone (silence at 0 Hz). False once a write has
    // failed; then the file is gone and `error` says why.
    bool advance(std::int64_t ms, std::string* error);
    void set_tone(unsigned hz);
    // Completes the header so that it gives exactly what was written; safe to call twice.
    // On a failure the file is removed and `error` (if given) says why.
    bool close(std::string* error);

  private:
    bool put(std::int16_t sample);
    bool flush();
    bool fail(std::string* error);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool removable_ = false;  // a plain file of ours, not a device such as /dev/full
    int errno_ = 0;           // the first write error
    std::int64_t elapsed_ms_ = 0;
    std::int64_t samples_ = 0;
    unsigned hz_ = 0;
    double phase_ = 0.0;
    std::uint8_t buffer_[8192] = {};
    std::size_t buffered_ = 0;
};
