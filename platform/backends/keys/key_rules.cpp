#include "platform/backends/keys/key_rules.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace key_rules {
namespace {

// The PC side of the key map.
using namespace pc_scan;

// Set-1 scan codes of the USB usages 0x00..0x64; 0 where the PC keyboard has no such key.
// A row of keys to a line.
// clang-format off
constexpr std::array<std::uint8_t, 0x65> kScanOfUsage = {
    0, 0, 0, 0,                                                            // 0x00 none
    kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR,
    kS, kT, kU, kV, kW, kX, kY, kZ,
    kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9, kDigit0,
    kEnter, kEscape, kBackspace, kTab, kSpace,
    kMinus, kEquals, kLeftBracket, kRightBracket, kBackslash,
    kBackslash, kSemicolon, kQuote, kBackquote, kComma, kPeriod, kSlash,  // the first is #
    kCapsLock,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    0, kScrollLock, 0,                                                     // Print Screen, Pause
    kInsert, kHome, kPageUp, kDelete, kEnd, kPageDown,
    kRight, kLeft, kDown, kUp,
    kNumLock, kSlash, kKeypadStar, kKeypadMinus, kKeypadPlus, kEnter,      // keypad / * - + Enter
    kEnd, kDown, kPageDown, kLeft, kKeypad5, kRight, kHome, kUp, kPageUp,  // keypad 1..9
    kInsert, kDelete,                                                      // keypad 0 .
    kNonUsBackslash,
};
// clang-format on
static_assert(kScanOfUsage[0x64] == kNonUsBackslash, "one scan code for every usage up to 0x64");

// Left Ctrl, left Shift, left Alt, left GUI, and the same on the right.
constexpr std::array<std::uint8_t, 8> kScanOfModifier = {kCtrl, kLeftShift,  kAlt, 0,
                                                         kCtrl, kRightShift, kAlt, 0};

std::uint16_t key(std::uint8_t scan, int chr) {
    return keyboard::word(scan, chr);
}

Press keystroke(std::uint16_t word) {
    return {Press::Keystroke, word, 0};
}

bool is_letter(int usage) {
    return usage >= usb::kA && usage <= usb::kZ;
}

// Cursor keys: the grey block, and the keypad while it does not type digits.
Press cursor_key(int usage, std::uint8_t scan, const Modifiers& mods) {
    if (mods.alt || usage == usb::kKeypad5) return {};
    if (!mods.ctrl) return keystroke(key(scan, 0));
    // Ctrl gives the cursor keys scan codes of their own; Ctrl with Up, Down, Insert and
    // Delete was only known to the later keyboard service.
    switch (scan) {
        case kLeft:
            return keystroke(key(kCtrlLeft, 0));
        case kRight:
            return keystroke(key(kCtrlRight, 0));
        case kEnd:
            return keystroke(key(kCtrlEnd, 0));
        case kPageDown:
            return keystroke(key(kCtrlPageDown, 0));
        case kHome:
            return keystroke(key(kCtrlHome, 0));
        case kPageUp:
            return keystroke(key(kCtrlPageUp, 0));
        default:
            return {};
    }
}

// F1..F10: plain, then Shift, Ctrl and Alt each on a run of scan codes of its own.
Press function_key(int usage, const Modifiers& mods) {
    const int n = usage - usb::kF1;
    const int first = mods.alt ? kAltF1 : mods.ctrl ? kCtrlF1 : mods.shift ? kShiftF1 : kF1;
    return keystroke(key(std::uint8_t(first + n), 0));
}

Press control_key(int usage, std::uint8_t scan, char32_t layout_char) {
    // The letter follows the layout, so Ctrl+A stays Ctrl+A on a French keyboard.
    char32_t letter = 0;
    if (layout_char >= U'a' && layout_char <= U'z') letter = layout_char;
    if (layout_char >= U'A' && layout_char <= U'Z') letter = layout_char - U'A' + U'a';
    if (letter == 0 && is_letter(usage)) letter = U'a' + char32_t(usage - usb::kA);
    if (letter != 0) return keystroke(key(scan, int(letter - U'a') + 1));
    switch (usage) {
        case usb::kLeftBracket:
            return keystroke(key(scan, 27));
        case usb::kBackslash:
            return keystroke(key(scan, 28));
        case usb::kRightBracket:
            return keystroke(key(scan, 29));
        case usb::kDigit6:
            return keystroke(key(scan, 30));
        case usb::kMinus:
            return keystroke(key(scan, 31));
        case usb::kDigit2:
            return keystroke(key(scan, 0));  // the NUL character
        case usb::kSpace:
            return keystroke(key(scan, ' '));
        default:
            return {};
    }
}

Press alt_key(int usage, std::uint8_t scan) {
    if (is_letter(usage)) return keystroke(key(scan, 0));
    // Alt with the digit row and - = has second codes of its own.
    if (usage >= usb::kDigit1 && usage <= usb::kDigit0)
        return keystroke(key(std::uint8_t(kAltDigit1 + usage - usb::kDigit1), 0));
    if (usage == usb::kMinus) return keystroke(key(kAltMinus, 0));
    if (usage == usb::kEquals) return keystroke(key(kAltEquals, 0));
    if (usage == usb::kSpace) return keystroke(key(scan, ' '));
    return {};
}

// Lower case of the Latin letters: what a letter key types unshifted.
char32_t fold_case(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// What a dead key reports as its character: a diacritic that is never typed alone unshifted.
// Its keystroke comes at once; the letter it makes comes with the next key.
bool is_dead_char(char32_t c) {
    switch (c) {
        case 0xA8:   // diaeresis
        case 0xB4:   // acute
        case 0xB8:   // cedilla
        case 0x2C7:  // caron
        case 0x2D8:  // breve
        case 0x2D9:  // dot above
        case 0x2DA:  // ring above
        case 0x2DB:  // ogonek
        case 0x2DD:  // double acute
            return true;
        default:
            return c >= 0x300 && c <= 0x36F;  // combining marks
    }
}

}  // namespace

std::uint8_t scan_code(int usage) {
    if (usage >= 0 && usage < int(kScanOfUsage.size())) return kScanOfUsage[std::size_t(usage)];
    if (usage >= 0xE0 && usage <= 0xE7) return kScanOfModifier[std::size_t(usage - 0xE0)];
    // The two extra keys of Japanese and Brazilian keyboards.
    if (usage == 0x87) return kRo;
    if (usage == 0x89) return kYen;
    return 0;
}

bool is_modifier_or_lock(int usage) {
    return usage >= usb::kLeftCtrl || usage == usb::kCapsLock || usage == usb::kScrollLock ||
           usage == usb::kNumLock;
}

Press press(int usage, char32_t layout_char, const Modifiers& mods) {
    const std::uint8_t scan = scan_code(usage);
    // Modifiers, locks and keys without a PC scan code buffer nothing.
    if (scan == 0 || is_modifier_or_lock(usage)) return {};

    if (usage >= usb::kF1 && usage <= usb::kF10) return function_key(usage, mods);
    // F11 and F12 came with the enhanced keyboard; the keyboard service the game calls
    // throws their keystrokes away.
    if (usage > usb::kF10 && usage < usb::kInsert) return {};

    const bool keypad_digit = usage >= usb::kKeypad1 && usage <= usb::kKeypadPeriod;
    // Shift inverts Num Lock on the keypad, as on the PC.
    if (keypad_digit && mods.num_lock == mods.shift) return cursor_key(usage, scan, mods);
    if (usage >= usb::kInsert && usage <= usb::kUp) return cursor_key(usage, scan, mods);

    switch (usage) {
        case usb::kEnter:
        case usb::kKeypadEnter:
            if (mods.alt) return {};
            return keystroke(key(scan, mods.ctrl ? pc_char::kLineFeed : pc_char::kEnter));
        case usb::kBackspace:
            if (mods.alt) return {};
            return keystroke(key(scan, mods.ctrl ? pc_char::kDelete : pc_char::kBackspace));
        case usb::kTab:
            if (mods.alt || mods.ctrl) return {};
            return keystroke(key(scan, mods.shift ? 0 : pc_char::kTab));
        case usb::kEscape:
            if (mods.alt) return {};
            return keystroke(key(scan, pc_char::kEscape));
        default:
            break;
    }

    if (mods.altgr) return {Press::AwaitText, 0, scan};
    const bool keypad_operator = usage >= usb::kKeypadSlash && usage <= usb::kKeypadPlus;
    if ((keypad_digit || keypad_operator) && (mods.ctrl || mods.alt)) return {};
    if (mods.ctrl) return control_key(usage, scan, layout_char);
    if (mods.alt) return alt_key(usage, scan);
    return {Press::AwaitText, 0, scan};
}

std::optional<std::uint16_t> typed(std::uint8_t scan, char32_t code_point) {
    // Mended: letters outside code page 437 are typed as their nearest letter, where before
    // they vanished from the name without notice.
    const std::uint8_t chr = cp437::nearest(code_point);
    if (chr == 0 && scan == 0) return std::nullopt;
    return key(scan, chr);
}

void PendingText::pressed(const Entry& entry) {
    if (count_ == kCapacity) drop(1);
    entries_[std::size_t(count_++)] = entry;
}

void PendingText::drop(int index) {
    std::copy(entries_.begin() + index, entries_.begin() + count_, entries_.begin());
    count_ -= index;
}

std::optional<PendingText::Entry> PendingText::take_older(std::int64_t now_ms,
                                                          std::int64_t wait_ms) {
    if (count_ == 0 || now_ms - entries_[0].at_ms < wait_ms) return std::nullopt;
    const Entry entry = entries_[0];
    drop(1);
    return entry;
}

std::optional<std::int64_t> PendingText::oldest_ms() const {
    if (count_ == 0) return std::nullopt;
    return entries_[0].at_ms;
}

std::optional<PendingText::Entry> PendingText::take(char32_t first, std::int64_t now_ms) {
    int fresh = 0;
    while (fresh < count_ && now_ms - entries_[std::size_t(fresh)].at_ms > kForgetMs) ++fresh;
    drop(fresh);
    if (count_ == 0) return std::nullopt;
    int match = count_ - 1;
    for (int i = 0; i < count_; ++i) {
        if (entries_[std::size_t(i)].layout_char == fold_case(first)) {
            match = i;
            break;
        }
    }
    const Entry entry = entries_[std::size_t(match)];
    drop(match + 1);
    return entry;
}

void Typematic::press(int usage, std::int64_t now_ms) {
    held_ = true;
    has_word_ = false;
    usage_ = usage;
    pressed_ms_ = now_ms;
    given_ = 0;
}

void Typematic::set_word(int usage, std::uint16_t word) {
    if (!held_ || usage != usage_) return;
    has_word_ = true;
    word_ = word;
}

void Typematic::release(int usage) {
    if (usage == usage_) held_ = false;
}

std::int64_t Typematic::due(std::int64_t n) const {
    // Rounded up to the millisecond, so a repeat never comes early.
    return pressed_ms_ + kDelayMs + (n * 10000 + kRepeatsPer10s - 1) / kRepeatsPer10s;
}

std::optional<std::int64_t> Typematic::deadline() const {
    if (!held_ || !has_word_) return std::nullopt;
    return due(given_);
}

int Typematic::take_due(std::int64_t now_ms) {
    if (!held_ || !has_word_) return 0;
    int count = 0;
    while (due(given_) <= now_ms) {
        ++given_;
        ++count;
    }
    return count;
}

void Input::key_down(int usage, char32_t layout_char, const Modifiers& mods, std::int64_t now_ms) {
    typematic_.press(usage, now_ms);
    // Modifiers change the text of the held key, but its repeat goes on.
    if (!is_modifier_or_lock(usage)) text_key_held_.reset();
    const Press p = press(usage, layout_char, mods);
    if (p.kind == Press::Keystroke) give(p.word, usage);
    if (p.kind != Press::AwaitText) return;
    text_key_held_ = usage;
    // A dead key reports its diacritic, or, where the layout's symbol has no character of
    // its own (X11), none at all.
    if (layout_char == 0 || is_dead_char(layout_char)) {
        give(key(p.scan, 0), usage);
    } else {
        pending_.pressed({usage, p.scan, layout_char, now_ms});
    }
}

void Input::key_typed(int usage, char32_t typed_char, const Modifiers& mods, std::int64_t now_ms) {
    if (scan_code(usage) == 0 && typed_char != 0 && !mods.ctrl && !mods.alt &&
        !is_dead_char(typed_char))
        return type_alone(typed_char, now_ms);
    typematic_.press(usage, now_ms);
    const Press p = press(usage, typed_char, mods);
    if (p.kind == Press::Keystroke) give(p.word, usage);
    if (p.kind != Press::AwaitText) return;
    const std::optional<std::uint16_t> word =
        typed_char == 0 || is_dead_char(typed_char) ? key(p.scan, 0) : typed(p.scan, typed_char);
    if (word) give(*word, usage);
}

void Input::hold(int usage, std::uint16_t word, std::int64_t now_ms) {
    typematic_.press(usage, now_ms);
    give(word, usage);
}

void Input::text(std::string_view utf8, std::int64_t now_ms) {
    const std::u32string code_points = cp437::decode_utf8(utf8);
    if (code_points.empty()) return;
    const std::optional<PendingText::Entry> from = pending_.take(code_points[0], now_ms);
    if (!from) {
        if (text_key_held_) return;
        for (char32_t cp : code_points) type_alone(cp, now_ms);
        return;
    }
    for (char32_t cp : code_points) {
        if (const std::optional<std::uint16_t> word = typed(from->scan, cp))
            give(*word, from->usage);
    }
}

// Mended: a letter that comes without a key press is typed (on-screen keyboards and input
// methods send text so; it was dropped).
void Input::type_alone(char32_t code_point, std::int64_t now_ms) {
    // A control character is no text: Enter and Backspace come as the keys they are.
    if (code_point < U' ' || code_point == 0x7F) return;
    const std::optional<std::uint16_t> word = typed(0, code_point);
    if (!word) return;
    text_key_held_.reset();
    hold(0, *word, now_ms);
    typematic_.release(0);
}

void Input::key_up(int usage) {
    typematic_.release(usage);
    if (text_key_held_ == usage) text_key_held_.reset();
}

void Input::taken(int usage) {
    pending_.clear();
    if (!is_modifier_or_lock(usage)) text_key_held_ = usage;
}

void Input::focus_lost() {
    typematic_.cancel();
    pending_.clear();
    text_key_held_.reset();
}

void Input::repeat(std::int64_t now_ms) {
    while (const std::optional<PendingText::Entry> late = pending_.take_older(now_ms, kTextWaitMs))
        give(key(late->scan, 0), late->usage);
    for (int due = typematic_.take_due(now_ms); due > 0; --due) sink_(typematic_.word());
}

std::optional<std::int64_t> Input::next_due() const {
    std::optional<std::int64_t> due = typematic_.deadline();
    if (const std::optional<std::int64_t> oldest = pending_.oldest_ms()) {
        const std::int64_t text_due = *oldest + kTextWaitMs;
        due = due ? std::min(*due, text_due) : text_due;
    }
    return due;
}

void Input::give(std::uint16_t word, int usage) {
    sink_(word);
    typematic_.set_word(usage, word);
}

}  // namespace key_rules
