#include "platform/backends/record/recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/backends/script/script_table.h"
#include "platform/backends/script/us_keys.h"
#include "platform/backends/script/virtual_clock.h"
#include "platform/cp437.h"
#include "platform/data_file.h"
#include "platform/frame.h"
#include "platform/hardware.h"
#include "platform/keyboard.h"
#include "platform/shown.h"

namespace {

// A difference of more than half a day goes the other way round the clock.
constexpr std::int32_t kHalfDay = kTicksPerDay / 2;
// A real clock a little behind the virtual one is the wall clock wobbling against the
// steady one that times the delays; only a larger step back (the clock set back) is followed.
constexpr std::int32_t kWobbleTicks = 36;

// How far the real tick is ahead of the virtual one, negative when behind, across midnight.
std::int32_t ticks_ahead(std::int32_t real, std::int32_t virtual_tick) {
    std::int32_t d = (real - virtual_tick) % kTicksPerDay;
    if (d < 0) d += kTicksPerDay;
    return d > kHalfDay ? d - kTicksPerDay : d;
}

std::int32_t tick_before(std::int32_t tick) {
    return tick == 0 ? kTicksPerDay - 1 : tick - 1;
}

class Recorder final : public Backend {
  public:
    Recorder(std::unique_ptr<Backend> inner, std::FILE* out, std::string name)
        : inner_(std::move(inner)),
          out_(out),
          name_(std::move(name)),
          seekable_(std::fseek(out, 0, SEEK_END) == 0) {
        // Each line goes to the file as it is written, so that a failed write is seen at
        // the line it cut (see flush).
        if (seekable_) std::setvbuf(out_, nullptr, _IONBF, 0);
        whole_ = std::ftell(out_);
    }
    ~Recorder() override { shutdown(); }

    void present(Frame& frame) override { inner_->present(frame); }

    // One look of the scripted mode: a keystroke reaches the game, or a tick passes.
    void wait_for_keys(bool block) override {
        if (!started_) start();
        for (;;) {
            if (!block && time_step()) return;
            if (!pending_.empty()) {
                deliver(block);
                return;
            }
            const int keep = keyboard::count();
            inner_->wait_for_keys(block);
            collect(keep);
        }
    }

    // The game reads the virtual clock after a delay; the real one may have gone further,
    // which the next look catches up with.
    void delay(unsigned ms) override {
        const int keep = keyboard::count();
        inner_->delay(ms);
        collect(keep);
        clock_.pass_ms(ms);
    }

    std::int32_t bios_ticks() override { return clock_.tick(); }

    void tone(unsigned hz) override { inner_->tone(hz); }
    void say(const std::string& text) override { inner_->say(text); }
    void text_entry(bool on) override { inner_->text_entry(on); }

    std::uint32_t time_seed() override {
        const std::uint32_t seed = inner_->time_seed();
        // Before the first look the script has carried out nothing: its seed stays.
        if (seed == seed_ || !started_ || !put_seed_before_last_step(seed)) return seed_;
        seed_ = seed;
        flush();
        return seed_;
    }

    void shutdown() override {
        if (out_) {
            end_wait();
            std::fclose(out_);
            out_ = nullptr;
        }
        inner_->shutdown();
    }

  private:
    void start() {
        started_ = true;
        const std::int32_t tick = inner_->bios_ticks();
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
        const long ms = long(bios_clock::first_ms_of_tick(tick));
        char header[400];
        std::snprintf(header, sizeof header,
                      "# BLOXEN X %s recording, made %s; the clock starts at tick %ld "
                      "(%02ld:%02ld:%02ld).\n"
                      "# Watch it with bloxen --replay FILE, or run it with bloxen --script "
                      "FILE.\n"
                      "# The table in DATA.BLS when it began:\n",
                      BLOXEN_VERSION, date, long(tick), ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60);
        put(header);
        put(script_table::block(data_file::copy()));
        put("clock " + std::to_string(tick) + "\n");
        clock_.set_tick(tick);
        flush();
    }

    // Keystrokes the real backend put in the buffer go to the queue, from where they reach
    // the game one look at a time; the buffer's 15 places count both.
    void collect(int keep) {
        for (const std::uint16_t word : keyboard::take_after(keep)) {
            if (int(pending_.size()) + keyboard::count() < kKeyBufferSize) pending_.push_back(word);
        }
    }

    // A look that waits for no key: a tick passes once the real clock has reached the next
    // one. A real clock further ahead is caught up at once: `clock` to the tick before it
    // and a tick that passes.
    bool time_step() {
        const std::int32_t real = inner_->bios_ticks();
        const std::int32_t ahead = ticks_ahead(real, clock_.tick());
        if (ahead == 1) {
            add_ticks(1);
            return true;
        }
        if (ahead > 1 || ahead < -kWobbleTicks) {
            end_wait();
            put("clock " + std::to_string(tick_before(real)) + "\n");
            clock_.set_tick(tick_before(real));
            add_ticks(1);
            return true;
        }
        return false;
    }

    // A waiting read lets a wait pass whole before the key, so the ticks it waited are exact.
    void deliver(bool block) {
        if (block) {
            const std::int32_t real = inner_->bios_ticks();
            const std::int32_t ahead = ticks_ahead(real, clock_.tick());
            if (ahead > 0) {
                add_ticks(ahead);
            } else if (ahead < -kWobbleTicks) {
                end_wait();
                put("clock " + std::to_string(real) + "\n");
                clock_.set_tick(real);
            }
        }
        end_wait();
        // A pipe cannot take a seed line in later, so the seed that randomize may ask for
        // after this keystroke goes ahead of it, as the seconds stand now.
        if (!seekable_) {
            const std::uint32_t seed = inner_->time_seed();
            if (seed != seed_) put(seed_line(seed));
            seed_ = seed;
        }
        const std::uint16_t word = pending_.front();
        pending_.pop_front();
        key_line_ = script_line_for_key(word) + "\n";
        key_at_ = tell();
        put(key_line_);
        flush();
        keyboard::push(word);
    }

    // Mended: a recording holds whole lines only. One cut by a full disk ended inside a line,
    // which a replay refused or read as another key. A recording that cannot be written is
    // cut back to its last whole line and stops there, said once; the game goes on.
    void flush() {
        if (!out_) return;
        if (std::fflush(out_) == 0 && !std::ferror(out_)) {
            whole_ = std::ftell(out_);
            return;
        }
        std::fprintf(stderr, "bloxen: cannot write the recording %s: %s; it ends here\n",
                     name_.c_str(), std::strerror(errno));
        if (seekable_ && whole_ >= 0) (void)::ftruncate(::fileno(out_), off_t(whole_));
        std::fclose(out_);
        out_ = nullptr;
    }

    void put(const std::string& text) {
        if (out_) std::fputs(text.c_str(), out_);
    }
    void seek(long at) {
        if (out_) std::fseek(out_, at, SEEK_SET);
    }
    long tell() { return out_ ? std::ftell(out_) : 0; }
    static std::string seed_line(std::uint32_t seed) {
        return "seed " + std::to_string(seed) + "\n";
    }

    // `seed` must be carried out at the last look, before randomize asked for it: ahead of the
    // tick that passed there, or written in before the keystroke that led here.
    bool put_seed_before_last_step(std::uint32_t seed) {
        if (wait_ > 0) {
            const std::int64_t before = wait_ - 1;
            if (wait_at_ >= 0) {
                seek(wait_at_);
                if (before > 0) put("wait " + std::to_string(before) + "\n");
                wait_ = 0;
                wait_at_ = -1;
            } else {
                wait_ = before;
                end_wait();
            }
            put(seed_line(seed));
            count_ticks(1);  // the tick that passed at that look
            return true;
        }
        if (key_at_ < 0 || (out_ && std::fseek(out_, key_at_, SEEK_SET) != 0)) return false;
        put(seed_line(seed));
        key_at_ = tell();
        put(key_line_);
        return true;
    }

    // Ticks pass: the `wait` line at the end of the file counts them, written again in place
    // at every tick, so a recording cut off by a kill still holds every look until then. An
    // output that cannot seek (a pipe) gets the line when the next one comes.
    void add_ticks(std::int64_t n) {
        clock_.pass_ticks(n);
        count_ticks(n);
    }

    void count_ticks(std::int64_t n) {
        for (;;) {
            const std::int64_t take = std::min(n, kTicksPerDay - wait_);
            wait_ += take;
            n -= take;
            if (seekable_ && wait_ > 0) {
                if (wait_at_ < 0) wait_at_ = tell();
                seek(wait_at_);
                put("wait " + std::to_string(wait_) + "\n");
                flush();
            }
            if (n == 0) return;
            end_wait();
        }
    }

    // The wait line is done; what comes next goes behind it.
    void end_wait() {
        if (!seekable_ && wait_ > 0) put("wait " + std::to_string(wait_) + "\n");
        wait_ = 0;
        wait_at_ = -1;
    }

    std::unique_ptr<Backend> inner_;
    std::FILE* out_;
    std::string name_;
    long whole_ = -1;  // where the last whole line ends
    bool started_ = false;
    VirtualClock clock_;
    std::uint32_t seed_ = 0;
    bool seekable_ = false;
    std::int64_t wait_ = 0;  // ticks of the last line, a wait
    long wait_at_ = -1;      // where that line begins in the file
    std::deque<std::uint16_t> pending_;
    std::string key_line_;
    long key_at_ = -1;
};

}  // namespace

std::string script_line_for_key(std::uint16_t word) {
    if (const auto name = us_keys::name_of(word)) return "key " + *name;
    const int scan = word >> 8;
    const int chr = word & 0xFF;
    if (scan == 0 && chr >= 0x80) return "type " + cp437::to_utf8(std::string(1, char(chr)));
    return "raw " + std::to_string(scan) + " " + std::to_string(chr);
}

std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, const std::string& path,
                                       std::string* error) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        *error = "cannot write the recording " + shown::name(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<Recorder>(std::move(inner), out, path);
}

std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, std::FILE* out) {
    return std::make_unique<Recorder>(std::move(inner), out, "(stream)");
}
