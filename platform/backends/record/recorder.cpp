#include "platform/backends/record/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backends/record/recording_out.h"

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

// The number in decimal, as the script reads it, put right before `end` (without the C++
// library's conversions, which the page would pay for in size): where it begins.
char* decimal(std::int64_t n, char* end) {
    const bool negative = n < 0;
    std::uint64_t u = negative ? 0 - std::uint64_t(n) : std::uint64_t(n);
    do {
        *--end = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) *--end = '-';
    return end;
}

// The date and time in UTC, reckoned without the C library's time zones (which the page
// would pay for in size).
struct UtcTime {
    long year, month, day, hour, minute, second;
};

UtcTime utc_time(std::time_t now) {
    const long long secs = now;
    long long days = secs / 86400;
    const long long rest = secs % 86400;
    days += 719468;  // from 0000-03-01
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long day = long(doy - (153 * mp + 2) / 5 + 1);
    const long month = long(mp < 10 ? mp + 3 : mp - 9);
    const long year = long(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, long(rest / 3600), long(rest / 60 % 60), long(rest % 60)};
}

// The keystrokes the game has yet to get, at most the buffer's 15.
class KeyQueue {
  public:
    bool empty() const { return size_ == 0; }
    int size() const { return size_; }
    void push_back(std::uint16_t word) { words_[(first_ + size_++) % kKeyBufferSize] = word; }
    std::uint16_t front() const { return words_[first_]; }
    void pop_front() {
        first_ = (first_ + 1) % kKeyBufferSize;
        --size_;
    }

  private:
    std::uint16_t words_[kKeyBufferSize] = {};
    int first_ = 0;
    int size_ = 0;
};

std::int32_t tick_before(std::int32_t tick) {
    return tick == 0 ? kTicksPerDay - 1 : tick - 1;
}

// A keystroke's script line, without its line feed, written into `out`: its length. Into a
// buffer, not a string, as the page pays for every string operation in size.
constexpr std::size_t kKeyLineSize =
    24;  // "key " and a name, "type " and UTF-8, "raw 255 255", '\n'
std::size_t write_key_line(std::uint16_t word, char* out) {
    const auto with = [out](const char* word_of_line, std::string_view rest) {
        const std::size_t n = std::strlen(word_of_line);
        std::memcpy(out, word_of_line, n);
        std::memcpy(out + n, rest.data(), rest.size());
        return n + rest.size();
    };
    if (const std::string_view name = us_keys::name_of(word); !name.empty())
        return with("key ", name);
    const int scan = word >> 8;
    const char chr = char(word & 0xFF);
    if (scan == 0 && (word & 0x80)) return with("type ", cp437::to_utf8(std::string_view(&chr, 1)));
    char numbers[8];  // "SCAN CHAR", from the end
    char* const end = numbers + sizeof numbers;
    char* at = decimal(word & 0xFF, end);
    *--at = ' ';
    at = decimal(scan, at);
    return with("raw ", {at, std::size_t(end - at)});
}

// Writes to an Out of recording_out.h.
template <typename Out>
class Recorder final : public Backend {
  public:
    template <typename... OutArgs>
    Recorder(std::unique_ptr<Backend> inner, MemoryRecording* book, RecordingCut cut,
             OutArgs&&... out)
        : inner_(std::move(inner)), out_(std::forward<OutArgs>(out)...), book_(book), cut_(cut) {}
    ~Recorder() override { shutdown(); }

    void present(Frame& frame) override { inner_->present(frame); }

    // One look of the scripted mode: a keystroke reaches the game, or a tick passes. Only the
    // real backend's wait is on the stack when the page waits: the rest is in helpers that the
    // page's build leaves as they are (its ASYNCIFY_REMOVE list), which it would otherwise
    // rewrite to unwind and resume.
    void wait_for_keys(bool block) override {
        for (bool first = true; !look(block, first); first = false) {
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
    void text_typed(const char* cp437) override { inner_->text_typed(cp437); }

    std::uint32_t time_seed() override {
        const std::uint32_t seed = inner_->time_seed();
        // Before the first look the script has carried out nothing: its seed stays.
        if (!started_) return seed_;
        if (book_) {
            book_->game = true;
            ++book_->games_begun;
            game_at_ = -1;
        }
        // In memory every game gets a seed line of its own, which its notes go before.
        if ((seed == seed_ && !book_) || !put_seed_before_last_step(seed)) return seed_;
        if (book_) game_at_ = seed_at_;
        seed_ = seed;
        flush();
        return seed_;
    }

    // The game is back where a start of the program leaves it: the next look may begin a
    // recording of its own there.
    void graphics_closed() override {
        at_start_ = started_;
        inner_->graphics_closed();
    }

    void shutdown() override {
        if (!closed_) {
            closed_ = true;
            end_wait();
            out_.close();
        }
        inner_->shutdown();
    }

  private:
    // The look done without waiting, if it can be: a tick that passed, a key the game gets.
    // Before it looks the first time, it writes what comes first: the header at the first look
    // of all, a new recording where the cut asks for one, a note. (One function, which the
    // page's build does not merge into the one that waits.)
    [[gnu::noinline]] bool look(bool block, bool first) {
        if (first) start_look();
        if (!block && time_step()) return true;
        if (pending_.empty()) return false;
        deliver(block);
        return true;
    }

    void start_look() {
        if (!started_) {
            started_ = true;
            begin(inner_->bios_ticks());
        } else if (at_start_) {
            at_start_ = false;
            if (cut_ && cut_(*book_)) begin_anew();
        }
        if (book_ && !book_->note.empty()) put_note();
    }

    // A new recording from this look on, as if the program started here: the table as it
    // stands, the clock at the start of its tick (which the game cannot tell apart) and the
    // script's first seed.
    void begin_anew() {
        end_wait();
        out_.clear();
        book_->game = false;
        seed_ = 0;
        key_at_ = -1;
        game_at_ = -1;
        begin(clock_.tick());
    }

    // The note goes in right before the seed line of its game, if that game is the last one
    // begun and still in this recording; the places kept behind it move on by its length.
    void put_note() {
        const std::string& note = book_->note;
        if (book_->note_game == book_->games_begun && game_at_ >= 0) {
            out_.insert(game_at_, "# ", 2);
            out_.insert(game_at_ + 2, note.data(), note.size());
            out_.insert(game_at_ + 2 + long(note.size()), "\n", 1);
            const long n = long(note.size()) + 3;
            if (wait_at_ >= game_at_) wait_at_ += n;
            if (key_at_ >= game_at_) key_at_ += n;
            game_at_ += n;
        }
        book_->note.clear();
    }

    void begin(std::int32_t tick) {
        const long ms = long(bios_clock::first_ms_of_tick(tick));
        const UtcTime made = utc_time(std::time(nullptr));
        char header[400];
        std::snprintf(header, sizeof header,
                      "# BLOXEN X " BLOXEN_VERSION
                      " recording, made %04ld-%02ld-%02ld "
                      "%02ld:%02ld:%02ld UTC; the clock starts at tick %ld (%02ld:%02ld:%02ld).\n"
                      "# Watch it with bloxen --replay FILE, or run it with bloxen --script "
                      "FILE.\n"
                      "# The table in DATA.BLS when it began:\n",
                      made.year, made.month, made.day, made.hour, made.minute, made.second,
                      long(tick), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
        out_.put(header, std::strlen(header));
        put(script_table::block(data_file::seen_bytes()));
        set_clock(tick);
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
            set_clock(tick_before(real));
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
                set_clock(real);
            }
        }
        end_wait();
        // A pipe cannot take a seed line in later, so the seed that randomize may ask for
        // after this keystroke goes ahead of it, as the seconds stand now.
        if (!seekable()) {
            const std::uint32_t seed = inner_->time_seed();
            if (seed != seed_) put_line("seed", seed);
            seed_ = seed;
        }
        const std::uint16_t word = pending_.front();
        pending_.pop_front();
        key_line_size_ = write_key_line(word, key_line_);
        key_line_[key_line_size_++] = '\n';
        key_at_ = tell();
        out_.put(key_line_, key_line_size_);
        flush();
        keyboard::push(word);
    }

    // The clock set to `tick`: a `clock` line.
    void set_clock(std::int32_t tick) {
        end_wait();
        put_line("clock", tick);
        clock_.set_tick(tick);
    }

    void flush() { out_.flush(); }
    void put(const std::string& text) { out_.put(text.data(), text.size()); }
    // A script line of one word and its number.
    void put_line(const char* word, std::int64_t n) {
        char text[40];  // the word, a space, the number's 20 characters at most, '\n'
        char* end = text + sizeof text;
        *--end = '\n';
        char* at = decimal(n, end);
        *--at = ' ';
        const std::size_t length = std::strlen(word);
        at -= length;
        std::memcpy(at, word, length);
        out_.put(at, std::size_t(text + sizeof text - at));
    }
    void seek(long at) { out_.seek(at); }
    // Memory always can, a constant: the page's build keeps none of a pipe's ways.
    bool seekable() const { return out_.seekable; }
    long tell() { return out_.tell(); }

    // `seed` must be carried out at the last look, before randomize asked for it: ahead of the
    // tick that passed there, or written in before the keystroke that led here.
    bool put_seed_before_last_step(std::uint32_t seed) {
        if (wait_ > 0) {
            const std::int64_t before = wait_ - 1;
            if (wait_at_ >= 0) {
                seek(wait_at_);
                if (before > 0) put_line("wait", before);
                wait_ = 0;
                wait_at_ = -1;
            } else {
                wait_ = before;
                end_wait();
            }
            seed_at_ = tell();
            put_line("seed", seed);
            count_ticks(1);  // the tick that passed at that look
            return true;
        }
        if (key_at_ < 0 || !out_.seek(key_at_)) return false;
        seed_at_ = key_at_;
        put_line("seed", seed);
        key_at_ = tell();
        out_.put(key_line_, key_line_size_);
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
            if (seekable() && wait_ > 0) {
                if (wait_at_ < 0) wait_at_ = tell();
                seek(wait_at_);
                put_line("wait", wait_);
                flush();
            }
            if (n == 0) return;
            end_wait();
        }
    }

    // The wait line is done; what comes next goes behind it.
    void end_wait() {
        if (!seekable() && wait_ > 0) put_line("wait", wait_);
        wait_ = 0;
        wait_at_ = -1;
    }

    std::unique_ptr<Backend> inner_;
    Out out_;
    bool closed_ = false;
    bool started_ = false;
    bool at_start_ = false;  // the game closed its graphics since the last look
    VirtualClock clock_;
    std::uint32_t seed_ = 0;
    std::int64_t wait_ = 0;  // ticks of the last line, a wait
    long wait_at_ = -1;      // where that line begins in the file
    KeyQueue pending_;
    char key_line_[kKeyLineSize];  // the last keystroke's line, with its line feed
    std::size_t key_line_size_ = 0;
    long key_at_ = -1;
    long seed_at_ = -1;  // where the last seed line went
    long game_at_ = -1;  // where the seed line of the last game begun in memory is
    MemoryRecording* book_;
    RecordingCut cut_;
};

}  // namespace

std::string script_line_for_key(std::uint16_t word) {
    char line[kKeyLineSize];
    return std::string(line, write_key_line(word, line));
}

std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, const std::string& path,
                                       std::string* error) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        *error = "cannot write the recording " + shown::name(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<Recorder<FileOut>>(std::move(inner), nullptr, nullptr, out, path);
}

std::unique_ptr<Backend> make_recorder(std::unique_ptr<Backend> inner, std::FILE* out) {
    return std::make_unique<Recorder<FileOut>>(std::move(inner), nullptr, nullptr, out, "(stream)");
}

std::unique_ptr<Backend> make_memory_recorder(std::unique_ptr<Backend> inner, MemoryRecording& book,
                                              RecordingCut cut) {
    return std::make_unique<Recorder<MemoryOut>>(std::move(inner), &book, cut, book.text);
}
