// The latency probe of the benchmarks: for each key press, one line with the microseconds from
// its event reaching the backend to the end of the first present after it that sent changed
// pixels to the window. Off (and free) unless a file is named.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace desktop {

class LatencyLog {
  public:
    explicit LatencyLog(const std::string& path) {
        if (path.empty()) return;
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) std::fprintf(stderr, "bloxen: cannot write the latency log %s\n", path.c_str());
    }
    ~LatencyLog() { close(); }
    LatencyLog(const LatencyLog&) = delete;
    LatencyLog& operator=(const LatencyLog&) = delete;

    bool on() const { return file_ != nullptr; }

    void key_arrived(std::int64_t now_ns) {
        // Presses beyond this many before one present are not measured.
        if (count_ < int(waiting_.size())) waiting_[std::size_t(count_++)] = now_ns;
    }

    void presented(std::int64_t now_ns) {
        for (int i = 0; i < count_; ++i)
            std::fprintf(file_, "%lld\n",
                         static_cast<long long>((now_ns - waiting_[std::size_t(i)]) / 1000));
        count_ = 0;
    }

    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

  private:
    std::FILE* file_ = nullptr;
    std::array<std::int64_t, 64> waiting_{};
    int count_ = 0;
};

}  // namespace desktop
