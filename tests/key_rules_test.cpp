// The physical key rules of the window, the gamepad and the page: physical keys to PC scan
// codes, typed text to character codes, the pairing of the two, and the typematic repeat.
// Keys are USB HID usage IDs.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/keys/key_rules.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

using key_rules::Modifiers;
using key_rules::Press;

constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kShiftCtrl{.shift = true, .ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kAltGr{.altgr = true};
constexpr Modifiers kNumLock{.num_lock = true};
constexpr Modifiers kNumLockShift{.shift = true, .num_lock = true};
// AltGr as some systems report it: left Ctrl and right Alt together.
constexpr Modifiers kCtrlAltGr{.ctrl = true, .altgr = true};

TEST(KeyRules, PhysicalKeysGiveTheirPcScanCodes) {
    struct Case {
        int usage;
        int scan;
        const char* key;
    };
    const Case cases[] = {
        {0x29, 1, "Esc"},
        {0x1E, 2, "1"},
        {0x21, 5, "4"},
        {0x27, 11, "0"},
        {0x2A, 14, "Backspace"},
        {0x2B, 15, "Tab"},
        {0x14, 16, "Q"},
        {0x1C, 21, "Y"},
        {0x13, 25, "P"},
        {0x2F, 26, "first right of P"},
        {0x30, 27, "second right of P"},
        {0x28, 28, "Enter"},
        {0x04, 30, "A"},
        {0x33, 39, "first right of L"},
        {0x35, 41, "left of 1"},
        {0x31, 43, "backslash"},
        {0x32, 43, "ISO key left of Enter"},
        {0x1D, 44, "Z"},
        {0x10, 50, "M"},
        {0x38, 53, "left of right Shift"},
        {0x2C, 57, "Space"},
        {0x3A, 59, "F1"},
        {0x43, 68, "F10"},
        {0x44, 87, "F11"},
        {0x45, 88, "F12"},
        {0x4A, 71, "Home"},
        {0x52, 72, "Up"},
        {0x4B, 73, "Page Up"},
        {0x50, 75, "Left"},
        {0x4F, 77, "Right"},
        {0x4D, 79, "End"},
        {0x51, 80, "Down"},
        {0x4E, 81, "Page Down"},
        {0x49, 82, "Insert"},
        {0x4C, 83, "Delete"},
        {0x54, 53, "keypad /"},
        {0x55, 55, "keypad *"},
        {0x56, 74, "keypad -"},
        {0x57, 78, "keypad +"},
        {0x58, 28, "keypad Enter"},
        {0x5C, 75, "keypad 4"},
        {0x5D, 76, "keypad 5"},
        {0x62, 82, "keypad 0"},
        {0x63, 83, "keypad ."},
        {0x64, 86, "ISO key left of Z"},
        {0xE1, 42, "left Shift"},
        {0xE5, 54, "right Shift"},
        {0xE0, 29, "left Ctrl"},
        {0xE2, 56, "left Alt"},
        {0x39, 58, "Caps Lock"},
        {0x46, 0, "Print Screen"},
        {0x65, 0, "Menu"},
        {0xE3, 0, "Windows"},
        {0, 0, "none"},
        {-1, 0, "out of range"},
        {0x200, 0, "out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(key_rules::scan_code(c.usage), c.scan) << c.key;
}

TEST(KeyRules, KeysWithoutTextBufferTheirKeystrokeAtOnce) {
    struct Case {
        int usage;
        char32_t layout;
        Modifiers mods;
        int scan;
        int chr;
        const char* key;
    };
    const Case cases[] = {
        {0x52, 0, kPlain, 72, 0, "Up"},
        {0x50, 0, kShift, 75, 0, "Shift+Left"},
        {0x4F, 0, kPlain, 77, 0, "Right"},
        {0x51, 0, kPlain, 80, 0, "Down"},
        {0x4C, 0, kPlain, 83, 0, "Delete"},
        {0x29, 0, kPlain, 1, 27, "Esc"},
        {0x28, 0, kPlain, 28, 13, "Enter"},
        {0x58, 0, kPlain, 28, 13, "keypad Enter"},
        {0x28, 0, kCtrl, 28, 10, "Ctrl+Enter"},
        {0x2A, 0, kPlain, 14, 8, "Backspace"},
        {0x2A, 0, kCtrl, 14, 127, "Ctrl+Backspace"},
        {0x2B, 0, kPlain, 15, 9, "Tab"},
        {0x2B, 0, kShift, 15, 0, "Shift+Tab"},
        {0x3A, 0, kPlain, 59, 0, "F1"},
        {0x43, 0, kPlain, 68, 0, "F10"},
        {0x3A, 0, kShift, 84, 0, "Shift+F1"},
        {0x3A, 0, kCtrl, 94, 0, "Ctrl+F1"},
        {0x43, 0, kAlt, 113, 0, "Alt+F10"},
        {0x04, U'a', kCtrl, 30, 1, "Ctrl+A"},
        {0x1D, U'z', kCtrl, 44, 26, "Ctrl+Z"},
        {0x14, U'a', kCtrl, 16, 1, "Ctrl+A on a French layout, on the Q key"},
        {0x1C, U'z', kCtrl, 21, 26, "Ctrl+Z on a German layout, on the Y key"},
        {0x04, 0x0444, kCtrl, 30, 1, "Ctrl with a Cyrillic letter: the key's Latin letter"},
        {0x04, U'a', kShiftCtrl, 30, 1, "Shift+Ctrl+A"},
        {0x2F, 0, kCtrl, 26, 27, "Ctrl+["},
        {0x30, 0, kCtrl, 27, 29, "Ctrl+]"},
        {0x2C, 0, kCtrl, 57, 32, "Ctrl+Space"},
        {0x50, 0, kCtrl, 115, 0, "Ctrl+Left"},
        {0x4A, 0, kCtrl, 119, 0, "Ctrl+Home"},
        {0x04, U'a', kAlt, 30, 0, "Alt+A"},
        {0x1E, U'1', kAlt, 120, 0, "Alt+1"},
        {0x2E, U'=', kAlt, 131, 0, "Alt+="},
        {0x5C, 0, kPlain, 75, 0, "keypad 4 without Num Lock"},
        {0x5C, 0, kNumLockShift, 75, 0, "Shift+keypad 4 with Num Lock"},
        {0x63, 0, kPlain, 83, 0, "keypad . without Num Lock"},
    };
    for (const Case& c : cases) {
        const Press expected{Press::Keystroke, keyboard::word(c.scan, c.chr), 0};
        EXPECT_EQ(key_rules::press(c.usage, c.layout, c.mods), expected) << c.key;
    }
}

TEST(KeyRules, TypingKeysWaitForTheLayoutsCharacter) {
    struct Case {
        int usage;
        Modifiers mods;
        int scan;
        const char* key;
    };
    const Case cases[] = {
        {0x04, kPlain, 30, "A"},
        {0x04, kShift, 30, "Shift+A"},
        {0x30, kPlain, 27, "second right of P"},
        {0x38, kShift, 53, "Shift with the key left of right Shift"},
        {0x2C, kPlain, 57, "Space: a dead key before it changes its character"},
        {0x14, kAltGr, 16, "AltGr+Q"},
        {0x14, kCtrlAltGr, 16, "AltGr+Q reported as Ctrl+Alt"},
        {0x5C, kNumLock, 75, "keypad 4 with Num Lock"},
        {0x63, kNumLock, 83, "keypad . with Num Lock"},
        {0x54, kPlain, 53, "keypad /"},
        {0x64, kPlain, 86, "ISO key left of Z"},
    };
    for (const Case& c : cases) {
        const Press expected{Press::AwaitText, 0, std::uint8_t(c.scan)};
        EXPECT_EQ(key_rules::press(c.usage, 0, c.mods), expected) << c.key;
    }
}

TEST(KeyRules, ModifiersLocksAndDroppedCombinationsBufferNothing) {
    struct Case {
        int usage;
        Modifiers mods;
        const char* key;
    };
    const Case cases[] = {
        {0xE1, kPlain, "left Shift"},
        {0xE0, kPlain, "left Ctrl"},
        {0xE6, kPlain, "right Alt"},
        {0x39, kPlain, "Caps Lock"},
        {0x53, kPlain, "Num Lock"},
        {0x47, kPlain, "Scroll Lock"},
        {0x46, kPlain, "Print Screen"},
        {0x44, kPlain, "F11"},
        {0x45, kShift, "Shift+F12"},
        {0x28, kAlt, "Alt+Enter"},
        {0x29, kAlt, "Alt+Esc"},
        {0x2B, kCtrl, "Ctrl+Tab"},
        {0x52, kCtrl, "Ctrl+Up"},
        {0x50, kAlt, "Alt+Left"},
        {0x5D, kPlain, "keypad 5 without Num Lock"},
        {0x57, kCtrl, "Ctrl+keypad +"},
        {0x36, kCtrl, "Ctrl+,"},
        {0x33, kAlt, "Alt+;"},
        {0x65, kPlain, "Menu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_rules::press(c.usage, 0, c.mods), Press{}) << c.key;
    }
}

TEST(KeyRules, TypedCharactersBecomeCodePage437WithTheirKeysScanCode) {
    EXPECT_EQ(key_rules::typed(27, U'+'), keyboard::word(27, '+'));   // German layout
    EXPECT_EQ(key_rules::typed(53, U'-'), keyboard::word(53, '-'));   // German layout
    EXPECT_EQ(key_rules::typed(30, U'A'), keyboard::word(30, 'A'));   // Shift or Caps Lock
    EXPECT_EQ(key_rules::typed(40, U'ä'), keyboard::word(40, 0x84));  // German layout
    EXPECT_EQ(key_rules::typed(12, U'ß'), keyboard::word(12, 0xE1));  // German layout
    EXPECT_EQ(key_rules::typed(57, U' '), keyboard::word(57, ' '));
    // A character code page 437 has no near letter for: the key still counts, with code 0.
    EXPECT_EQ(key_rules::typed(18, U'Þ'), keyboard::word(18, 0));
    EXPECT_EQ(key_rules::typed(0, U'Þ'), std::nullopt);
    EXPECT_EQ(key_rules::typed(0, U'x'), keyboard::word(0, 'x'));
}

// Names as players type them: each letter code page 437 lacks becomes its nearest letter,
// none vanishes.
TEST(KeyRules, LettersOutsideCodePage437AreTypedAsTheNearestOne) {
    const struct {
        const char* typed;
        std::string stored;  // code page 437
    } cases[] = {
        {"bjørn", "bj\x94rn"},      // Norwegian ø: the umlaut it stands for
        {"ØYSTEIN", "\x99YSTEIN"},  //
        {"João", "Joao"},           // the tilde code page 437 lacks: the bare letter
        {"Ibáñez",
         "Ib\xA0\xA4"
         "ez"},                   // ... but its own accented letters stay
        {"Łukasz", "Lukasz"},     // Polish
        {"Dvořák", "Dvor\xA0k"},  // Czech: ř bare, á kept
        {"Erdős", "Erd\x94s"},    // Hungarian double acute
        {"Şimşek", "Simsek"},     // Turkish cedilla, and Romanian comma below
        {"Țară", "Tara"},         //
        {"5€", "5E"},             //
        {"O’Neil", "O'Neil"},     // a typographic apostrophe
    };
    for (const auto& c : cases) {
        std::string stored;
        for (const char32_t cp : cp437::decode_utf8(c.typed)) {
            const std::optional<std::uint16_t> word = key_rules::typed(0, cp);
            if (word) stored.push_back(char(*word & 0xFF));
        }
        EXPECT_EQ(stored, c.stored) << c.typed;
    }
}

TEST(KeyRulesPendingText, TypedTextGoesWithThePressThatTypedIt) {
    key_rules::PendingText pending;
    // An input method may hand over the text of several presses after all of them.
    pending.pressed({0x04, 30, U'a', 1000});
    pending.pressed({0x05, 48, U'b', 1010});
    pending.pressed({0x2E, 13, U'=', 1020});
    const auto a = pending.take(U'A', 1030);  // Shift or Caps Lock
    const auto b = pending.take(U'b', 1031);
    const auto plus = pending.take(U'+', 1032);  // Shift with the = key
    ASSERT_TRUE(a && b && plus);
    EXPECT_EQ(a->scan, 30);
    EXPECT_EQ(a->usage, 0x04);
    EXPECT_EQ(b->scan, 48);
    EXPECT_EQ(plus->scan, 13);
    // Text with no fresh press, such as the system's own repeat, belongs to no key.
    EXPECT_EQ(pending.take(U'+', 1040), std::nullopt);

    pending.pressed({0x34, 40, 0xE4, 2000});  // German layout: the key types 'ä'
    const auto umlaut = pending.take(0xC4, 2001);
    ASSERT_TRUE(umlaut);
    EXPECT_EQ(umlaut->scan, 40);
}

TEST(KeyRulesPendingText, APressWhoseTextNeverCameIsPassedOver) {
    key_rules::PendingText pending;
    // A dead key types nothing itself; the next key types the composed letter.
    pending.pressed({0x2F, 26, U'^', 0});
    pending.pressed({0x04, 30, U'a', 10});
    const auto composed = pending.take(U'â', 11);
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->scan, 30);
    EXPECT_EQ(pending.take(U'x', 12), std::nullopt);

    pending.pressed({0x2F, 26, U'^', 100});
    pending.pressed({0x1B, 45, U'x', 2000});
    const auto late = pending.take(U'^', 2001);  // the dead key's own press is long gone
    ASSERT_TRUE(late);
    EXPECT_EQ(late->scan, 45);

    pending.pressed({0x05, 48, U'b', 3000});
    pending.clear();  // the window lost the keyboard
    EXPECT_EQ(pending.take(U'b', 3001), std::nullopt);
}

TEST(KeyRulesTypematic, TypematicRepeatsAfterHalfASecondAtAboutElevenPerSecond) {
    key_rules::Typematic typematic;
    typematic.press(0x04, 1000);
    EXPECT_EQ(typematic.deadline(), std::nullopt);  // nothing to repeat before the keystroke
    typematic.set_word(0x04, keyboard::word(30, 'a'));
    EXPECT_EQ(typematic.deadline(), 1500);
    EXPECT_EQ(typematic.take_due(1499), 0);
    EXPECT_EQ(typematic.take_due(1500), 1);
    EXPECT_EQ(typematic.word(), keyboard::word(30, 'a'));
    EXPECT_EQ(typematic.deadline(), 1592);  // 1000 / 10.9 ms later, rounded up
    EXPECT_EQ(typematic.take_due(1591), 0);
    // A busy program catches up: in the second after the first repeat come 10 more.
    EXPECT_EQ(typematic.take_due(2500), 10);
    EXPECT_EQ(typematic.take_due(2500), 0);
    typematic.release(0x04);
    EXPECT_EQ(typematic.take_due(10000), 0);
    EXPECT_EQ(typematic.deadline(), std::nullopt);
}

TEST(KeyRulesTypematic, TypematicRepeatsOnlyTheKeyPressedLast) {
    key_rules::Typematic typematic;
    typematic.press(0x50, 0);
    typematic.set_word(0x50, keyboard::word(75, 0));
    EXPECT_EQ(typematic.take_due(600), 2);

    // Another key takes the repeat over, with a fresh delay; releasing the first changes
    // nothing, and a late keystroke of the first key is not taken up.
    typematic.press(0x4F, 700);
    typematic.set_word(0x50, keyboard::word(75, 0));
    EXPECT_EQ(typematic.deadline(), std::nullopt);
    typematic.set_word(0x4F, keyboard::word(77, 0));
    typematic.release(0x50);
    EXPECT_EQ(typematic.take_due(1199), 0);
    EXPECT_EQ(typematic.take_due(1200), 1);
    EXPECT_EQ(typematic.word(), keyboard::word(77, 0));

    // A modifier pressed meanwhile ends the repeat, as on the PC.
    typematic.press(0xE1, 1300);
    EXPECT_EQ(typematic.take_due(5000), 0);

    typematic.press(0x04, 6000);
    typematic.set_word(0x04, keyboard::word(30, 'a'));
    typematic.cancel();
    EXPECT_EQ(typematic.take_due(9000), 0);
}

// The window's keyboard end to end, with the keystrokes it gives collected.
struct InputFixture {
    std::vector<std::uint16_t> given;
    key_rules::Input input{[this](std::uint16_t word) { given.push_back(word); }};
};

TEST(KeyRulesInput, InputPairsEachPressWithItsTextAndIgnoresTextOfNoPress) {
    InputFixture f;
    f.input.key_down(0x30, U'+', kPlain, 0);  // German layout: the key types '+'
    f.input.text("+", 1);
    f.input.text("+", 30);                     // the system's own repeat of the held key
    f.input.key_down(0x52, 0, kPlain, 40);     // Up: at once, no text
    f.input.key_down(0x2F, U'^', kPlain, 50);  // a dead key ...
    f.input.key_down(0x04, U'a', kPlain, 60);
    f.input.text("â", 61);                  // ... composed with the next key
    f.input.key_down(0xE1, 0, kPlain, 70);  // Shift
    f.input.key_down(0x1A, U'w', kShift, 80);
    f.input.text("W", 80);
    f.input.key_down(0x08, U'e', kAltGr, 90);
    f.input.text("€", 91);  // not in code page 437: the nearest letter
    const std::vector<std::uint16_t> expected = {keyboard::word(27, '+'), keyboard::word(72, 0),
                                                 keyboard::word(30, 0x83), keyboard::word(17, 'W'),
                                                 keyboard::word(18, 'E')};
    EXPECT_EQ(f.given, expected);
}

TEST(KeyRulesInput, InputRepeatsTheKeystrokeOfTheHeldKey) {
    InputFixture f;
    f.input.key_down(0x04, U'a', kShift, 1000);
    // Its character is not known yet: the next thing due is giving up waiting for it.
    EXPECT_EQ(f.input.next_due(), 1000 + key_rules::Input::kTextWaitMs);
    f.input.text("A", 1002);
    EXPECT_EQ(f.input.next_due(), 1500);
    f.input.repeat(1600);
    f.input.key_up(0x04);
    f.input.repeat(5000);
    const std::uint16_t a = keyboard::word(30, 'A');
    EXPECT_EQ(f.given, (std::vector<std::uint16_t>{a, a, a}));

    f.given.clear();
    f.input.key_down(0x51, 0, kPlain, 6000);
    f.input.key_down(0x2C, U' ', kPlain, 6100);  // Space's text never comes: window left
    f.input.focus_lost();
    f.input.repeat(9000);
    EXPECT_EQ(f.given, (std::vector<std::uint16_t>{keyboard::word(80, 0)}));
    // Text that comes after the window came back belongs to no press of the held keys.
    f.input.text(" ", 9001);
    EXPECT_EQ(f.given, (std::vector<std::uint16_t>{keyboard::word(80, 0), keyboard::word(0, ' ')}));
}

}  // namespace

namespace {

TEST(KeyRulesInput, ADeadKeyCountsAtOnceAndAKeyWhoseTextIsLateSoonAfter) {
    InputFixture f;
    // Swedish layout: the second key right of P is the dead diaeresis. Its keystroke comes at
    // once with character code 0 and repeats while held; the letter it makes comes with the
    // next key.
    f.input.key_down(0x30, 0xA8, kPlain, 0);
    EXPECT_EQ(f.given, std::vector<std::uint16_t>{keyboard::word(27, 0)});
    f.input.key_down(0x30, 0, kPlain, 0);  // as X11 reports it: no character at all
    f.input.repeat(0);
    EXPECT_EQ(f.given.size(), 2u);
    f.input.repeat(600);
    EXPECT_EQ(f.given.size(), 4u);
    f.input.key_up(0x30);
    f.input.key_down(0x04, U'a', kPlain, 700);
    f.input.text("ä", 700);
    EXPECT_EQ(f.given.back(), keyboard::word(30, 0x84));

    // A key whose text does not come (an input method holding it, or a dead key reported
    // without its diacritic) is given without it a few milliseconds later.
    f.given.clear();
    f.input.key_down(0x30, U']', kPlain, 1000);
    f.input.repeat(1000 + key_rules::Input::kTextWaitMs - 1);
    EXPECT_TRUE(f.given.empty());
    EXPECT_EQ(f.input.next_due(), 1000 + key_rules::Input::kTextWaitMs);
    f.input.repeat(1000 + key_rules::Input::kTextWaitMs);
    EXPECT_EQ(f.given, std::vector<std::uint16_t>{keyboard::word(27, 0)});
    f.input.text("]", 1030);  // too late: the key was given already
    EXPECT_EQ(f.given.size(), 1u);
}

}  // namespace

namespace {

// Text that no press of its own brought: on-screen keyboards, input methods, a tool typing
// characters the layout lacks, a key the PC has not got.
TEST(KeyRulesInput, TextWithoutAPressIsTypedWithScanCodeZero) {
    struct Step {
        enum Kind { Down, Up, Text, Typed } kind;
        int usage = 0;
        const char* text = "";  // the layout's character for Down and Typed
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::uint16_t> words;
    };
    const Case cases[] = {
        {"text alone, nearest letters too",
         {{Step::Text, 0, "A\xC3\xB8\xC5\x81\xE2\x82\xAC"}},  // AøŁ€
         {keyboard::word(0, 'A'), keyboard::word(0, 0x94), keyboard::word(0, 'L'),
          keyboard::word(0, 'E')}},
        // The speed keys are known by their scan codes: typed text is never one.
        {"a speed key's character",
         {{Step::Text, 0, "/]"}},
         {keyboard::word(0, '/'), keyboard::word(0, ']')}},
        {"a character with no near letter", {{Step::Text, 0, "\xE6\x97\xA5"}}, {}},
        // While the key that typed is held, the system repeats its text: the typematic
        // repeats instead. Shift pressed meanwhile changes its text, not that.
        {"the system's repeat of a held key",
         {{Step::Down, 0x04, "a"},
          {Step::Text, 0, "a"},
          {Step::Text, 0, "a"},
          {Step::Down, 0xE1, ""},
          {Step::Text, 0, "A"},
          {Step::Up, 0x04},
          {Step::Text, 0, "b"}},
         {keyboard::word(30, 'a'), keyboard::word(0, 'b')}},
        {"after a key that types nothing",
         {{Step::Down, 0x52, ""}, {Step::Text, 0, "x"}},
         {keyboard::word(72, 0), keyboard::word(0, 'x')}},
        {"a key the PC has not got",
         {{Step::Down, 0x68, ""}, {Step::Text, 0, "\xC3\xA9"}},
         {keyboard::word(0, 0x82)}},
        {"a page's key without a code",
         {{Step::Typed, 0, "\xC3\xA9"}, {Step::Typed, 0, "\xC5\x82"}},
         {keyboard::word(0, 0x82), keyboard::word(0, 'l')}},
    };
    for (const Case& c : cases) {
        InputFixture f;
        std::int64_t now = 1000;
        for (const Step& s : c.steps) {
            const std::u32string chars = cp437::decode_utf8(s.text);
            const char32_t chr = chars.empty() ? 0 : chars[0];
            switch (s.kind) {
                case Step::Down:
                    f.input.key_down(s.usage, chr, kPlain, now);
                    break;
                case Step::Up:
                    f.input.key_up(s.usage);
                    break;
                case Step::Text:
                    f.input.text(s.text, now);
                    break;
                case Step::Typed:
                    f.input.key_typed(s.usage, chr, kPlain, now);
                    break;
            }
            now += 1;
        }
        f.input.repeat(now + key_rules::Input::kTextWaitMs);
        EXPECT_EQ(f.given, c.words) << c.what;
    }

    // A character alone ends the repeat of a held key, as a press of another key does.
    InputFixture f;
    f.input.key_down(0x50, 0, kPlain, 0);
    f.input.text("z", 100);
    f.input.repeat(5000);
    EXPECT_EQ(f.given, (std::vector<std::uint16_t>{keyboard::word(75, 0), keyboard::word(0, 'z')}));
}

}  // namespace
