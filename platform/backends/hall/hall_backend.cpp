#include "platform/backends/hall/hall_backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backends/hall/hall_send.h"
#include "platform/backends/record/recorder.h"
#include "platform/keyboard.h"

namespace {

namespace fs = std::filesystem;

// The recordings on their way, and the answers for the window. It lives as long as the
// process: the thread may be in a send when the program ends, and the file it sends stays.
class Outbox {
  public:
    Outbox(std::string hall, std::string folder)
        : hall_(std::move(hall)), folder_(std::move(folder)) {
        std::error_code ec;
        if (!folder_.empty()) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(folder_, ec)) {
                if (entry.path().extension() == ".script") found.push_back(entry.path());
            }
            std::sort(found.begin(), found.end());
            for (const fs::path& p : found) jobs_.push_back(p);
        }
        std::thread([this] { run(); }).detach();
    }

    // A recording to send: kept in the folder first, so that no game is lost meanwhile.
    void add(const std::string& text) {
        std::lock_guard lock(mutex_);
        fs::path path;
        if (!folder_.empty()) {
            std::error_code ec;
            fs::create_directories(folder_, ec);
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
            path = fs::path(folder_) /
                   (std::to_string(ms) + "-" + std::to_string(++made_) + ".script");
            std::ofstream out(path, std::ios::binary);
            out << text;
            out.close();
            if (!out) {
                fs::remove(path, ec);
                path.clear();
            }
        }
        if (path.empty()) {
            texts_.push_back(text);  // in memory only
        } else {
            jobs_.push_back(path);
        }
        wake_.notify_one();
    }

    // Whether a recording is on its way (its answer not yet said).
    bool sending() {
        std::lock_guard lock(mutex_);
        return !said_.empty() || (!stalled_ && (!jobs_.empty() || !texts_.empty()));
    }

    // The words the window should say, if an answer came.
    bool answer(std::string* words) {
        std::lock_guard lock(mutex_);
        if (said_.empty()) return false;
        *words = said_.front();
        said_.pop_front();
        return true;
    }

    // Waits (a little) until what there is to send has been answered or cannot go now, so
    // that a game played just before the end is not left to the next start.
    void settle() {
        std::unique_lock lock(mutex_);
        idle_.wait_for(lock, std::chrono::seconds(12),
                       [this] { return stalled_ || (jobs_.empty() && texts_.empty()); });
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !jobs_.empty() || !texts_.empty(); });
            std::string text;
            fs::path path;
            if (!texts_.empty()) {
                text = texts_.front();
            } else {
                path = jobs_.front();
                std::ifstream in(path, std::ios::binary);
                text.assign(std::istreambuf_iterator<char>(in), {});
            }
            lock.unlock();
            const hall_client::Answer a = hall_client::send(hall_, text, "");
            lock.lock();
            if (a.kind == hall_client::Answer::Kind::NotSent) {
                // Nothing more goes until the next game (or the next start) tries again.
                said_.push_back("Hall: not sent, " + a.words);
                std::deque<fs::path> waiting;
                waiting.swap(jobs_);
                std::deque<std::string> kept;
                kept.swap(texts_);
                stalled_ = true;
                idle_.notify_all();
                wake_.wait(lock, [this] { return !jobs_.empty() || !texts_.empty(); });
                stalled_ = false;
                for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) jobs_.push_front(*it);
                for (auto it = kept.rbegin(); it != kept.rend(); ++it) texts_.push_front(*it);
                continue;
            }
            said_.push_back(a.kind == hall_client::Answer::Kind::Accepted
                                ? "Hall: " + a.words
                                : "Hall: refused, " + a.words);
            if (path.empty()) {
                texts_.pop_front();
            } else {
                std::error_code ec;
                fs::remove(path, ec);
                jobs_.pop_front();
            }
            idle_.notify_all();
        }
    }

    const std::string hall_;
    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool stalled_ = false;  // the last send could not go; the rest waits for the next game
    std::deque<fs::path> jobs_;
    std::deque<std::string> texts_;
    std::deque<std::string> said_;
    int made_ = 0;
};

Outbox* outbox = nullptr;
MemoryRecording book;

// Each game's recording goes on its own, from the menu before it to the menu after it.
bool cut(const MemoryRecording& recording) {
    if (recording.game) outbox->add(recording.text);
    return true;
}

// Over the recorded window: the hall's answers are said as they come; while a send is on its
// way a wait for a key looks tick by tick rather than sleeping until the next event.
class HallSender final : public Backend {
  public:
    explicit HallSender(std::unique_ptr<Backend> recorded) : inner_(std::move(recorded)) {}

    void present(Frame& frame) override { inner_->present(frame); }
    void wait_for_keys(bool block) override {
        say_answers();
        // Back at the menu the recorder may hand over a game at this look, which goes at once.
        while (block && (back_ || outbox->sending()) && !keyboard::waiting()) {
            inner_->wait_for_keys(false);
            back_ = false;
            say_answers();
        }
        if (!block || !keyboard::waiting()) inner_->wait_for_keys(block);
        say_answers();
    }
    void delay(unsigned ms) override {
        say_answers();
        inner_->delay(ms);
    }
    std::int32_t bios_ticks() override { return inner_->bios_ticks(); }
    void tone(unsigned hz) override { inner_->tone(hz); }
    std::uint32_t time_seed() override { return inner_->time_seed(); }
    void text_entry(bool on) override { inner_->text_entry(on); }
    void text_typed(const char* cp437) override { inner_->text_typed(cp437); }
    void say(const std::string& words) override { inner_->say(words); }
    void graphics_closed() override {
        back_ = true;
        inner_->graphics_closed();
    }
    // The answer to a game sent just before the end is still said.
    void shutdown() override {
        outbox->settle();
        say_answers();
        inner_->shutdown();
    }

  private:
    void say_answers() {
        std::string words;
        while (outbox->answer(&words)) inner_->say(words);
    }

    std::unique_ptr<Backend> inner_;
    bool back_ = false;  // the game closed its graphics since the last look
};

}  // namespace

std::unique_ptr<Backend> make_hall_sender(std::unique_ptr<Backend> window, std::string hall,
                                          std::string unsent) {
    outbox = new Outbox(std::move(hall), std::move(unsent));
    return std::make_unique<HallSender>(make_memory_recorder(std::move(window), book, cut));
}
