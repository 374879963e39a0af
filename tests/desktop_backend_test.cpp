// The desktop backend on a fake window: what a present sends, the keys the window keeps, the
// gamepad, pausing when the window is left, the idle audio device and the latency probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/moves.h"
#include "platform/bios_clock.h"
#include "platform/data_dir.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/png_image.h"
#include "screen/game_screen.h"
#include "support/desktop_fake.h"
#include "support/fixtures.h"
#include "support/pad_cases.h"

namespace {

using desktop::Event;
using desktop::OutRect;
using desktop::PadAxis;
using desktop::PadButton;
using fixtures::FakeDesktop;
using fixtures::key_event;
using fixtures::pad_event;
using fixtures::stick_event;

using namespace usb;
constexpr int kLeftShift = 0xE1;

std::vector<std::uint16_t> drain_keys() {
    std::vector<std::uint16_t> words;
    while (keyboard::waiting()) words.push_back(std::uint16_t(bioskey(0)));
    return words;
}

bool inside(const std::vector<OutRect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const OutRect& r) {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    });
}

// Every pixel of the fake window shows what the frame shows there, borders black.
void expect_window_shows_frame(const fixtures::FakeHost& host) {
    const OutRect place = desktop::picture_place(host.width, host.height);
    int wrong = 0;
    for (int y = 0; y < host.height; ++y) {
        for (int x = 0; x < host.width; ++x) {
            const bool in =
                x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
            const std::uint32_t want =
                host.format.map(in ? screen_frame.rgb((x - place.x) * kScreenWidth / place.w,
                                                      (y - place.y) * kScreenHeight / place.h)
                                   : 0);
            wrong += host.at(x, y) != want;
        }
    }
    EXPECT_EQ(wrong, 0) << host.width << "x" << host.height;
}

class DesktopBackend : public ::testing::Test {
  protected:
    void SetUp() override { fixtures::use_script(""); }
};

TEST_F(DesktopBackend, AMoveSendsOnlyTheChangedCellsScaledAndAnExposeSendsAll) {
    FakeDesktop d;
    init();
    dispatchMessage();  // the first piece comes in
    d.backend->present(screen_frame);
    ASSERT_EQ(d.host->updates.size(), 1u);
    EXPECT_EQ(d.host->updates[0], (std::vector<OutRect>{{0, 0, 1280, 960}}));
    expect_window_shows_frame(*d.host);

    const Frame before = screen_frame;
    ASSERT_EQ(moveLeft(), 1);
    dispatchMessage();  // draws the cells it left and took
    d.backend->present(screen_frame);
    ASSERT_EQ(d.host->updates.size(), 2u);
    const std::vector<OutRect>& sent = d.host->updates[1];
    long area = 0;
    for (const OutRect& r : sent) area += long(r.w) * r.h;
    EXPECT_LT(area, 1280L * 960 / 50) << "a move sends a few cells, not the window";
    int changed = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (before.at(x, y) == screen_frame.at(x, y)) continue;
            ++changed;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    ASSERT_TRUE(inside(sent, 2 * x + dx, 2 * y + dy)) << x << "," << y;
                }
            }
        }
    }
    EXPECT_GT(changed, 0);
    expect_window_shows_frame(*d.host);

    d.backend->present(screen_frame);  // nothing changed: nothing is sent
    EXPECT_EQ(d.host->updates.size(), 2u);
    d.backend->handle(Event{.kind = Event::Exposed});
    d.backend->present(screen_frame);
    ASSERT_EQ(d.host->updates.size(), 3u);
    EXPECT_EQ(d.host->updates[2], (std::vector<OutRect>{{0, 0, 1280, 960}}));
}

TEST_F(DesktopBackend, ThePictureKeeps4To3AtTheLargestScaleThatFits) {
    struct Case {
        int width, height;
        OutRect place;
        int bytes_per_pixel = 4;
        PixelFormat format{};
    };
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},       // 2x, the whole window
        {1600, 1000, {160, 20, 1280, 960}},   // 2x, black on both sides and above and below
        {1000, 1500, {180, 510, 640, 480}},   // 1x
        {600, 500, {0, 25, 600, 450}},        // smaller than 1x: the nearest 4:3 fit
        {320, 240, {0, 0, 320, 240}},         // the smallest window
        {1920, 1440, {0, 0, 1920, 1440}, 3},  // 3x on a screen of 3-byte pixels
        {620, 400, {43, 0, 533, 399}, 3},     // below 1x there too
        // A window of blue-first pixels with an opaque alpha: the format comes with the canvas.
        {1280, 960, {0, 0, 1280, 960}, 4, {0, 8, 16, 0xFF000000u}},
    };
    setbkcolor(RED);  // colour 0 shows red, the borders stay black
    bar(10, 10, 20, 20);
    for (const Case& c : cases) {
        FakeDesktop d(c.width, c.height, {}, c.bytes_per_pixel);
        d.host->format = c.format;
        EXPECT_EQ(desktop::picture_place(c.width, c.height), c.place);
        d.backend->present(screen_frame);
        expect_window_shows_frame(*d.host);
    }
    // Below 1x a source pixel covers exactly the window pixels that show it (and some are
    // not shown at all).
    const OutRect odd = desktop::picture_place(600, 500);
    for (const int source : {0, 300, 301, 638, 639}) {
        const OutRect one = desktop::scaled({source, source, source, source}, odd);
        for (int x = odd.x; x < odd.x + odd.w; ++x) {
            const bool shows = (x - odd.x) * kScreenWidth / odd.w == source;
            EXPECT_EQ(shows, x >= one.x && x < one.x + one.w) << source << " at " << x;
        }
    }

    // After a resize the whole new window is sent.
    FakeDesktop d(1280, 960);
    d.backend->present(screen_frame);
    d.host->resize(1600, 1000);
    d.backend->handle(Event{.kind = Event::Resized});
    d.backend->present(screen_frame);
    EXPECT_EQ(d.host->updates.back(), (std::vector<OutRect>{{0, 0, 1600, 1000}}));
    expect_window_shows_frame(*d.host);
}

TEST_F(DesktopBackend, TheWindowOpensAtTheRememberedScaleOrTheLargestThatFits) {
    const struct {
        OutRect whole, usable;
        int scale;
        OutRect window;
    } cases[] = {
        // The usable area told (X11's work area): all of it, to the pixel.
        {{0, 0, 1920, 1080}, {0, 32, 1920, 1048}, 0, {0, 0, 1280, 960}},
        {{0, 0, 1280, 1024}, {0, 84, 1280, 940}, 0, {0, 0, 640, 480}},
        // None told (Wayland): an output of 1280x960 leaves no room at 2x for a panel.
        {{0, 0, 1280, 960}, {0, 0, 1280, 960}, 0, {0, 0, 640, 480}},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0, {0, 0, 1280, 960}},
        // A remembered scale where it fits, else the largest that does; never below 1x.
        {{0, 0, 1920, 1080}, {0, 32, 1920, 1048}, 1, {0, 0, 640, 480}},
        {{0, 0, 1920, 1080}, {0, 32, 1920, 1048}, 3, {0, 0, 1280, 960}},
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 0, {0, 0, 640, 480}},
        // Where 1x does not fit, the largest 4:3 fit: the whole window on the screen.
        {{0, 0, 800, 480}, {0, 0, 800, 480}, 0, {0, 0, 554, 415}},
        {{0, 0, 800, 480}, {0, 24, 800, 456}, 1, {0, 0, 608, 456}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}, 0, {0, 0, 554, 415}},
        {{0, 0, 320, 200}, {0, 0, 320, 200}, 0, {0, 0, 320, 240}},
    };
    for (const auto& c : cases) {
        const OutRect area = desktop::room_for_windows(c.whole, c.usable);
        EXPECT_EQ(desktop::window_size(area.w, area.h, c.scale), c.window)
            << c.whole.w << "x" << c.whole.h << " usable " << c.usable.h << " scale " << c.scale;
    }
}

// The control of a case of fixtures/pad_cases.txt by its name.
PadButton button_named(const std::string& name) {
    static const std::pair<const char*, PadButton> kNames[] = {
        {"A", PadButton::A},
        {"B", PadButton::B},
        {"X", PadButton::X},
        {"Y", PadButton::Y},
        {"Back", PadButton::Back},
        {"Guide", PadButton::Guide},
        {"Start", PadButton::Start},
        {"LeftStick", PadButton::LeftStick},
        {"RightStick", PadButton::RightStick},
        {"LeftShoulder", PadButton::LeftShoulder},
        {"RightShoulder", PadButton::RightShoulder},
        {"DpadUp", PadButton::DpadUp},
        {"DpadDown", PadButton::DpadDown},
        {"DpadLeft", PadButton::DpadLeft},
        {"DpadRight", PadButton::DpadRight},
    };
    for (const auto& [n, button] : kNames) {
        if (name == n) return button;
    }
    ADD_FAILURE() << "no control named " << name;
    return PadButton::Other;
}

TEST_F(DesktopBackend, TheGamepadGivesTheKeysItStandsFor) {
    FakeDesktop d;
    for (const fixtures::PadCase& c : fixtures::pad_cases()) {
        const std::vector<std::uint16_t> want =
            c.word ? std::vector<std::uint16_t>{c.word} : std::vector<std::uint16_t>{};
        d.backend->handle(pad_event(Event::PadDown, button_named(c.control)));
        d.backend->handle(pad_event(Event::PadUp, button_named(c.control)));
        EXPECT_EQ(drain_keys(), want) << c.control;

        // A pad taken away while the control is held lets its key go: it repeats nothing.
        d.backend->handle(pad_event(Event::PadDown, button_named(c.control)));
        d.backend->handle(Event{.kind = Event::PadRemoved});
        d.clocks.advance_ms(2000);
        d.backend->wait_for_keys(false);
        EXPECT_EQ(drain_keys(), want) << c.control << " held as its pad went";
    }

    // The stick counts past its dead zone and repeats as a held key does.
    d.backend->handle(stick_event(PadAxis::LeftX, 5000));
    d.backend->handle(stick_event(PadAxis::LeftY, -desktop::Pads::kDeadZone + 1));
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{});
    d.backend->handle(stick_event(PadAxis::LeftX, -30000));
    d.backend->handle(stick_event(PadAxis::LeftX, -25000));  // still leaning the same way
    d.clocks.advance_ms(600);
    d.backend->wait_for_keys(false);
    const std::uint16_t left = keyboard::word(75, 0);
    EXPECT_EQ(drain_keys(), (std::vector<std::uint16_t>{left, left, left}));
    d.backend->handle(stick_event(PadAxis::LeftX, 0));
    d.clocks.advance_ms(1000);
    d.backend->wait_for_keys(false);
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{});
}

TEST_F(DesktopBackend, LeavingTheWindowReleasesKeysAndPausesUntilTheNextPress) {
    FakeDesktop d;
    install_backend(std::move(d.backend));
    Backend& b = backend();
    auto& desk = static_cast<desktop::DesktopBackend&>(b);
    bar(0, 0, 100, 100);
    b.present(screen_frame);

    // Focus or sight taken back at once, as window systems sometimes report: no pause.
    const Event none{};
    for (const Event::Kind left : {Event::FocusLost, Event::Minimised}) {
        desk.handle(Event{.kind = left});
        d.clocks.advance_ms(desktop::DesktopBackend::kLeftMs - 1);
        desk.handle(Event{.kind = left == Event::FocusLost ? Event::FocusGained : Event::Exposed});
        d.clocks.advance_ms(1000);
        desk.handle(none);
        EXPECT_FALSE(desk.paused()) << int(left);
    }

    d.clocks.advance_ms(100);
    desk.handle(key_event(Event::KeyDown, kLeft));
    b.tone(440);
    desk.handle(Event{.kind = Event::FocusLost});
    d.clocks.advance_ms(desktop::DesktopBackend::kLeftMs);
    const std::int32_t ticks = b.bios_ticks();
    desk.handle(none);
    EXPECT_TRUE(desk.paused()) << "left for a moment: paused";
    EXPECT_EQ(d.host->tones, (std::vector<unsigned>{440, 0}));  // the sound stops

    // The dimmed picture with its banner is the window's alone; the frame stays as it was.
    const Frame before = screen_frame;
    b.present(screen_frame);
    EXPECT_EQ(d.host->updates.back(), (std::vector<OutRect>{{0, 0, 1280, 960}}));
    EXPECT_NE(d.host->at(2, 2), screen_frame.rgb(1, 1));
    EXPECT_TRUE(std::equal(before.pixels(), before.pixels() + kScreenWidth * kScreenHeight,
                           screen_frame.pixels()));

    // Ten seconds away: no repeat of the held key, and the game's clock stood still. The
    // press that comes back is not passed on; typed text with it neither.
    d.host->events.push_back(Event{.kind = Event::FocusGained});
    d.host->events.push_back(key_event(Event::KeyDown, kSpace, U' '));
    Event space_text{.kind = Event::Text};
    space_text.text[0] = ' ';
    d.host->events.push_back(space_text);
    d.clocks.advance_ms(10000);
    EXPECT_EQ(b.bios_ticks(), ticks);
    b.wait_for_keys(false);
    EXPECT_FALSE(desk.paused());
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{keyboard::word(75, 0)});
    EXPECT_LE(b.bios_ticks() - ticks, 2);
    EXPECT_EQ(d.host->tones.back(), 440u);  // the tone goes on
    b.present(screen_frame);
    EXPECT_EQ(d.host->updates.back(), (std::vector<OutRect>{{0, 0, 1280, 960}}));
    expect_window_shows_frame(*d.host);

    // Minimising pauses too; the Pause key pauses and resumes, modifiers do not resume.
    desk.handle(Event{.kind = Event::Minimised});
    d.clocks.advance_ms(desktop::DesktopBackend::kLeftMs);
    desk.handle(none);
    EXPECT_TRUE(desk.paused());
    desk.handle(key_event(Event::KeyDown, kPause));
    EXPECT_FALSE(desk.paused());
    desk.handle(key_event(Event::KeyDown, kPause));
    desk.handle(key_event(Event::KeyDown, kLeftShift));
    EXPECT_TRUE(desk.paused());
    desk.handle(key_event(Event::KeyDown, kRight));
    EXPECT_FALSE(desk.paused());
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{});
    fixtures::use_script("");
}

TEST_F(DesktopBackend, TheWindowKeepsItsOwnKeys) {
    const std::filesystem::path dir = fixtures::temp_dir("desktop-keys");
    data_dir::set(dir.string());
    FakeDesktop d;
    bar(0, 0, 100, 100);

    d.press(kF11);
    EXPECT_TRUE(d.host->fullscreen);
    Event alt_enter = key_event(Event::KeyDown, kEnter);
    alt_enter.mods.alt = true;
    d.backend->handle(alt_enter);
    EXPECT_FALSE(d.host->fullscreen);
    d.backend->present(screen_frame);
    EXPECT_EQ(d.host->updates.back(), (std::vector<OutRect>{{0, 0, 1280, 960}}));

    d.backend->tone(300);
    d.press(kF8);  // sound off
    d.backend->tone(500);
    d.press(kF8);  // and on: the tone sounding now goes on
    EXPECT_EQ(d.host->tones, (std::vector<unsigned>{300, 0, 500}));
    // --mute starts with the sound off; F8 turns it on with the tone sounding then.
    desktop::Options mute;
    mute.mute = true;
    FakeDesktop muted(640, 480, mute);
    muted.backend->tone(440);
    EXPECT_TRUE(muted.host->tones.empty());
    muted.press(kF8);
    EXPECT_EQ(muted.host->tones, std::vector<unsigned>{440});

    testing::internal::CaptureStdout();
    d.press(kF12);
    const std::string said = testing::internal::GetCapturedStdout();
    data_dir::set("");
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(said, "bloxen: screenshot saved as " + shots[0].string() + "\n");
    EXPECT_EQ(shots[0].filename().string().size(),
              std::string("bloxen-YYYYMMDD-HHMMSS.png").size());
    std::string error;
    const std::optional<RgbImage> shot = read_png(shots[0].string(), &error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->pixels, snapshot(screen_frame).pixels);

    // None of them reached the game.
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{});
}

// Window pixels inside and outside `r` that do not show the frame there.
std::pair<int, int> off_frame(const fixtures::FakeHost& host, const OutRect& r) {
    const OutRect place = desktop::picture_place(host.width, host.height);
    std::pair<int, int> wrong{0, 0};
    for (int y = place.y; y < place.y + place.h; ++y) {
        for (int x = place.x; x < place.x + place.w; ++x) {
            const std::uint32_t want = screen_frame.rgb((x - place.x) * kScreenWidth / place.w,
                                                        (y - place.y) * kScreenHeight / place.h);
            const bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (host.at(x, y) != want) ++(in ? wrong.first : wrong.second);
        }
    }
    return wrong;
}

// The word of a failed save: its lines one under another at the foot of the picture, each
// whole inside it even where a line is long, for longer than a key's word.
TEST_F(DesktopBackend, AFailedSavesWordStaysLongerInLinesThatFitThePicture) {
    const std::string word =
        "Scores not saved in /home/player/a/folder/with/a/long/name:\n"
        "Read-only file system\nStart bloxen with --user-data to keep them";
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 960}}) {
        FakeDesktop d(width, height);
        d.backend->present(screen_frame);
        d.backend->say(word);
        d.backend->present(screen_frame);
        const OutRect place = desktop::picture_place(width, height);
        const OutRect at = desktop::notice_rect(place, word);
        EXPECT_GE(at.x, place.x) << width;
        EXPECT_LE(at.x + at.w, place.x + place.w) << width;
        EXPECT_GE(at.h, 3 * 16) << "three lines";
        EXPECT_GT(off_frame(*d.host, at).first, 100);
        EXPECT_EQ(off_frame(*d.host, at).second, 0);
        d.clocks.advance_ms(desktop::DesktopBackend::kNoticeMs);
        d.backend->wait_for_keys(false);
        EXPECT_EQ(d.backend->overlay().notice, word) << "still there after a key's word went";
        d.clocks.advance_ms(desktop::DesktopBackend::kSaveNoticeMs);
        d.backend->wait_for_keys(false);
        EXPECT_EQ(d.backend->overlay(), desktop::Overlay{});
    }
}

TEST_F(DesktopBackend, WindowKeysSayWhatTheyDidOverThePictureAndF1ShowsTheKeys) {
    const std::filesystem::path dir = fixtures::temp_dir("desktop-notices");
    data_dir::set(dir.string());
    FakeDesktop d;
    bar(0, 0, 100, 100);
    d.backend->present(screen_frame);
    const OutRect place = desktop::picture_place(d.host->width, d.host->height);

    // F8: its word over the foot of the picture, nothing else changed.
    d.press(kF8);
    d.backend->present(screen_frame);
    const OutRect off_at = desktop::notice_rect(place, "Sound off");
    EXPECT_EQ(d.backend->overlay().notice, "Sound off");
    EXPECT_GT(off_frame(*d.host, off_at).first, 100);
    EXPECT_EQ(off_frame(*d.host, off_at).second, 0);
    const std::vector<std::uint8_t> sound_off = d.host->pixels;
    d.press(kF8);
    d.backend->present(screen_frame);
    EXPECT_EQ(d.backend->overlay().notice, "Sound on");
    EXPECT_NE(d.host->pixels, sound_off);

    // The game drawing under the word leaves it standing, sent with the change.
    setfillstyle(1, RED);
    bar(0, 400, 639, 479);
    d.backend->present(screen_frame);
    const OutRect on_at = desktop::notice_rect(place, "Sound on");
    EXPECT_EQ(d.host->updates.back().back(), on_at);
    EXPECT_GT(off_frame(*d.host, on_at).first, 100);
    EXPECT_EQ(off_frame(*d.host, on_at).second, 0);

    // F12 with a word showing: the file holds the screen alone, and the word says so.
    testing::internal::CaptureStdout();
    d.press(kF12);
    testing::internal::GetCapturedStdout();
    data_dir::set("");
    const std::filesystem::path shot = std::filesystem::directory_iterator(dir)->path();
    EXPECT_EQ(d.backend->overlay().notice, "Screenshot saved as\n" + shot.string())
        << "where it went, in full";
    std::string error;
    const std::optional<RgbImage> saved = read_png(shot.string(), &error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->pixels, snapshot(screen_frame).pixels);

    // The word goes by itself: a screen waiting for a key wakes to take it away.
    d.clocks.advance_ms(desktop::DesktopBackend::kNoticeMs);
    d.backend->wait_for_keys(false);
    EXPECT_EQ(d.backend->overlay(), desktop::Overlay{});
    d.backend->present(screen_frame);
    expect_window_shows_frame(*d.host);

    // F1: the keys over the dimmed picture, where a pause shows "PAUSED"; the game is
    // paused, and the next key only ends it.
    d.press(kPause);
    d.backend->present(screen_frame);
    const std::vector<std::uint8_t> paused = d.host->pixels;
    d.press(kPause);
    d.press(kF1);
    EXPECT_TRUE(d.backend->paused());
    EXPECT_EQ(d.backend->overlay().panel, desktop::Overlay::Keys);
    d.backend->present(screen_frame);
    EXPECT_NE(d.host->at(2, 2), screen_frame.rgb(1, 1));  // dimmed
    EXPECT_NE(d.host->pixels, paused);
    d.press(kSpace, U' ', " ");
    EXPECT_FALSE(d.backend->paused());
    d.backend->present(screen_frame);
    expect_window_shows_frame(*d.host);
    EXPECT_EQ(drain_keys(), std::vector<std::uint16_t>{});
}

TEST_F(DesktopBackend, TheAudioDeviceClosesAfterSecondsOfSilenceAndOpensForTheNextTone) {
    FakeDesktop d;
    d.backend->delay(10);  // never a tone: nothing to close
    EXPECT_EQ(d.host->audio_closes, 0);
    d.backend->tone(150);
    d.backend->delay(100);
    d.backend->tone(0);
    d.backend->delay(desktop::DesktopBackend::kAudioIdleMs - 100);
    EXPECT_EQ(d.host->audio_closes, 0);
    // A screen waiting for a key wakes once, to close the device, and then waits for ever
    // (which the fake window reports by throwing).
    EXPECT_THROW(d.backend->wait_for_keys(true), std::runtime_error);
    EXPECT_EQ(d.host->audio_closes, 1);
    EXPECT_EQ(d.clocks.steady_ms(), 110 + desktop::DesktopBackend::kAudioIdleMs);
    d.backend->tone(400);
    EXPECT_EQ(d.host->tones, (std::vector<unsigned>{150, 0, 400}));
}

TEST_F(DesktopBackend, TheLatencyLogTimesEachPressToThePresentThatShowedIt) {
    const std::filesystem::path log = fixtures::temp_dir("latency") / "latency.log";
    {
        FakeDesktop d(1280, 960, desktop::Options{.latency_log = log.string()});
        d.backend->present(screen_frame);
        d.press(kLeft);
        d.clocks.now_ns += 1500000;
        d.backend->present(screen_frame);  // nothing changed: not yet
        d.clocks.now_ns += 500000;
        bar(0, 0, 5, 5);
        d.backend->present(screen_frame);
        d.press(kRight);
        d.press(kRight);
        d.clocks.now_ns += 250000;
        bar(0, 0, 5, 5);
        d.backend->present(screen_frame);
        d.backend->shutdown();
    }
    EXPECT_EQ(fixtures::read_file(log), "2000\n250\n250\n");
}

}  // namespace
