// How a physical keyboard (the window's, the page's) becomes PC keystrokes: physical keys (USB
// HID usage IDs) give the set-1 scan codes whatever the layout, typed text gives the character
// codes, and a held key repeats as the PC keyboard's typematic did. Plain integers only, so
// the rules can be checked without a window or a browser.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// USB HID usage IDs (SDL's scancodes) of the keys that have rules of their own.
namespace usb {
enum Usage : int {
    kA = 0x04,
    kZ = 0x1D,
    kDigit1 = 0x1E,
    kDigit2 = 0x1F,
    kDigit6 = 0x23,
    kDigit0 = 0x27,
    kEnter = 0x28,
    kEscape = 0x29,
    kBackspace = 0x2A,
    kTab = 0x2B,
    kSpace = 0x2C,
    kMinus = 0x2D,
    kEquals = 0x2E,
    kLeftBracket = 0x2F,
    kRightBracket = 0x30,
    kBackslash = 0x31,
    kSlash = 0x38,
    kCapsLock = 0x39,
    kF1 = 0x3A,
    kF8 = 0x41,
    kF10 = 0x43,
    kF11 = 0x44,
    kF12 = 0x45,
    kScrollLock = 0x47,
    kPause = 0x48,
    kInsert = 0x49,
    kRight = 0x4F,
    kLeft = 0x50,
    kDown = 0x51,
    kUp = 0x52,
    kNumLock = 0x53,
    kKeypadSlash = 0x54,
    kKeypadPlus = 0x57,
    kKeypadEnter = 0x58,
    kKeypad1 = 0x59,
    kKeypad5 = 0x5D,
    kKeypadPeriod = 0x63,
    kLeftCtrl = 0xE0,  // the modifiers, to 0xE7
};
}  // namespace usb

namespace key_rules {

// The set-1 scan code of a physical key, 0 for keys the PC keyboard has not got.
std::uint8_t scan_code(int usage);
// Shift, Ctrl, Alt, the logo keys and the three locks: they change what a key gives and buffer
// nothing themselves.
bool is_modifier_or_lock(int usage);

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;    // left Alt
    bool altgr = false;  // right Alt: types the layout's third characters, so it is text
    bool num_lock = false;
};

// What pressing a key puts into the keyboard buffer.
struct Press {
    enum Kind : std::uint8_t {
        Nothing,    // modifiers, locks, combinations the old keyboard service drops
        Keystroke,  // `word` at once: cursor and function keys, Enter, Ctrl+letter, ...
        AwaitText,  // the character follows as typed text; it goes with scan code `scan`
    };
    Kind kind = Nothing;
    std::uint16_t word = 0;
    std::uint8_t scan = 0;
    bool operator==(const Press&) const = default;
};

// `layout_char` is what the key types unshifted in the user's layout (0 if unknown); it picks
// the letter of Ctrl+letter.
Press press(int usage, char32_t layout_char, const Modifiers& mods);

// The keystroke for a character typed by the key of scan code `scan`. A character code page
// 437 lacks still brings its key's scan code, with character code 0; without a key it is
// dropped.
std::optional<std::uint16_t> typed(std::uint8_t scan, char32_t code_point);

// Key presses still waiting for their typed text. Text usually follows its press at once,
// but an input method may hand it over later, after further presses, so presses queue up. A
// press whose text never comes (a dead key) is passed over once a later press gets its text,
// and forgotten after a while.
class PendingText {
  public:
    static constexpr std::int64_t kForgetMs = 500;

    struct Entry {
        int usage = 0;
        std::uint8_t scan = 0;
        char32_t layout_char = 0;
        std::int64_t at_ms = 0;
    };

    void pressed(const Entry& entry);
    // The oldest press, if it is older than `wait_ms`; it is taken out.
    std::optional<Entry> take_older(std::int64_t now_ms, std::int64_t wait_ms);
    std::optional<std::int64_t> oldest_ms() const;
    // The press that text beginning with `first` belongs to: the oldest one whose key types
    // that letter unshifted, or else the latest. None for text without a fresh press, such
    // as the system's own key repeat.
    std::optional<Entry> take(char32_t first, std::int64_t now_ms);
    void clear() { count_ = 0; }

  private:
    static constexpr int kCapacity = 8;
    // Drops the entries before `index`.
    void drop(int index);

    std::array<Entry, kCapacity> entries_{};
    int count_ = 0;
};

// The typematic repeat: the key pressed last repeats while it is held, about 500 ms after
// the press and then about 10.9 times a second. Pressing any other key, a modifier too,
// ends the repeat of the one before.
class Typematic {
  public:
    static constexpr std::int64_t kDelayMs = 500;
    // Repeats per 10 seconds: 10.9 a second.
    static constexpr std::int64_t kRepeatsPer10s = 109;

    void press(int usage, std::int64_t now_ms);
    // What the held key repeats, once its keystroke is known.
    void set_word(int usage, std::uint16_t word);
    void release(int usage);
    void cancel() { held_ = false; }

    // When the next repeat falls due, if one is coming.
    std::optional<std::int64_t> deadline() const;
    // The number of repeats that fell due up to `now_ms`; they count as given.
    int take_due(std::int64_t now_ms);
    std::uint16_t word() const { return word_; }

  private:
    std::int64_t due(std::int64_t n) const;

    bool held_ = false;
    bool has_word_ = false;
    int usage_ = 0;
    std::uint16_t word_ = 0;
    std::int64_t pressed_ms_ = 0;
    std::int64_t given_ = 0;
};

// The window's keyboard as a whole: presses, releases and typed text come in, keystroke words
// go out to `sink` (the keyboard buffer, which drops them when full).
class Input {
  public:
    using Sink = std::function<void(std::uint16_t)>;
    explicit Input(Sink sink) : sink_(std::move(sink)) {}

    // How long a press waits for its typed text: an input method must not hold the game's
    // keys back.
    static constexpr std::int64_t kTextWaitMs = 20;

    // A fresh press; the system's own repeats of a held key are not passed in.
    void key_down(int usage, char32_t layout_char, const Modifiers& mods, std::int64_t now_ms);
    // A fresh press that brings the one character it typed (0 for none), as a page's key
    // event does: nothing waits for text. A key the PC has not got still types its character,
    // as text without a key does.
    void key_typed(int usage, char32_t typed_char, const Modifiers& mods, std::int64_t now_ms);
    // A key that stands for keystroke `word` is pressed (the gamepad's); it repeats as held.
    void hold(int usage, std::uint16_t word, std::int64_t now_ms);
    void key_up(int usage);
    // A press the window keeps for itself (the one that ends a pause): its text is not typed.
    void taken(int usage);
    // Text the layout typed, in UTF-8. Text without a press of its own (an on-screen keyboard,
    // an input method, a key the PC has not got) is typed as by type_alone(); text while the key
    // that typed last is still held is the system's own repeat, and the typematic repeats.
    void text(std::string_view utf8, std::int64_t now_ms);
    // A character that no key of the PC's brought: scan code 0, as a character typed on the
    // keypad with Alt held had. It ends a held key's repeat, as a press of another key does.
    // The speed keys, known by their scan codes, are never typed this way.
    void type_alone(char32_t code_point, std::int64_t now_ms);
    // The key-ups of keys held now go to another window.
    void focus_lost();

    // Gives the repeats that fell due up to `now_ms`, and the presses whose text did not come
    // in time, with character code 0.
    void repeat(std::int64_t now_ms);
    // When repeat() next has something to give.
    std::optional<std::int64_t> next_due() const;

  private:
    void give(std::uint16_t word, int usage);

    Sink sink_;
    PendingText pending_;
    Typematic typematic_;
    // The key pressed last, while held, if it types text: the system repeats its text.
    std::optional<int> text_key_held_;
};

}  // namespace key_rules
