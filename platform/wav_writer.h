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
    ~WavWriter() { close(); }

    bool open(const std::string& path, std::string* error);
    bool is_open() const { return file_ != nullptr; }

    // `ms` more milliseconds of the current tone (silence at 0 Hz).
    void advance(std::int64_t ms);
    void set_tone(unsigned hz);
    // Completes the header; safe to call twice.
    void close();

  private:
    void put(std::int16_t sample);

    std::FILE* file_ = nullptr;
    std::int64_t elapsed_ms_ = 0;
    std::int64_t samples_ = 0;
    unsigned hz_ = 0;
    double phase_ = 0.0;
};
