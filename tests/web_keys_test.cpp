// The page's keyboard: DOM key events give the keystrokes the desktop window gives for the
// same physical keys, whatever the layout types.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backends/web/web_keys.h"
#include "platform/keyboard.h"
#include "support/pad_cases.h"

namespace {

using web_keys::DomKey;

struct Press {
    const char* what;
    DomKey event;
    std::vector<std::uint16_t> words;
};

std::uint16_t word(int scan, int chr) {
    return keyboard::word(scan, chr);
}

TEST(WebKeys, DomKeysGiveThePcKeystrokes) {
    const Press presses[] = {
        {"arrow", {"ArrowUp", "ArrowUp"}, {word(72, 0)}},
        {"letter", {"KeyA", "a"}, {word(30, 'a')}},
        {"shifted letter", {"KeyA", "A", true}, {word(30, 'A')}},
        {"Ctrl+letter follows the layout", {"KeyQ", "a", false, true}, {word(16, 1)}},
        {"Alt+letter", {"KeyX", "x", false, false, true}, {word(45, 0)}},
        {"space", {"Space", " "}, {word(57, ' ')}},
        {"enter", {"Enter", "Enter"}, {word(28, 13)}},
        {"escape", {"Escape", "Escape"}, {word(1, 27)}},
        {"backspace", {"Backspace", "Backspace"}, {word(14, 8)}},
        // The speed keys are the physical keys: '+' and '-' on a German layout.
        {"faster key, German", {"BracketRight", "+"}, {word(27, '+')}},
        {"slower key, German", {"Slash", "-"}, {word(53, '-')}},
        {"umlaut in code page 437", {"Semicolon", "\xC3\xB6"}, {word(39, 0x94)}},
        // Letters it lacks: the nearest one, as in the window.
        {"Polish L with stroke", {"KeyL", "\xC5\x81", true}, {word(38, 'L')}},
        {"euro sign (AltGr as Ctrl+Alt)",
         {"KeyE", "\xE2\x82\xAC", false, true, true},
         {word(18, 'E')}},
        {"AltGr as Ctrl+Alt (Windows)", {"KeyQ", "@", false, true, true}, {word(16, '@')}},
        {"keypad with Num Lock on", {"Numpad8", "8"}, {word(72, '8')}},
        {"keypad with Num Lock off", {"Numpad8", "ArrowUp"}, {word(72, 0)}},
        {"F1", {"F1", "F1"}, {word(59, 0)}},
        {"a modifier alone", {"ShiftLeft", "Shift"}, {}},
        {"the system's own repeat", {"KeyA", "a", false, false, false, true}, {}},
        // As in the window: a key whose text does not come counts at once, with code 0.
        {"a dead key", {"BracketLeft", "Dead"}, {word(26, 0)}},
        {"a key the PC lacks", {"AudioVolumeUp", "AudioVolumeUp"}, {}},
        // Input methods and on-screen keyboards: a character with no key behind it.
        {"a character without a code", {"", "\xC3\xA9"}, {word(0, 0x82)}},
        {"an unidentified key", {"Unidentified", "\xC5\x82"}, {word(0, 'l')}},
        {"the slower key's character without a code", {"", "/"}, {word(0, '/')}},
    };
    for (const Press& p : presses) {
        std::vector<std::uint16_t> got;
        web_keys::Keyboard keys([&](std::uint16_t w) { got.push_back(w); });
        keys.key_down(p.event, 1000);
        keys.repeat(1000 + key_rules::Input::kTextWaitMs + 1);
        EXPECT_EQ(got, p.words) << p.what;
    }
}

TEST(WebKeys, AltGrHeldTypesItsCharacter) {
    std::vector<std::uint16_t> got;
    web_keys::Keyboard keys([&](std::uint16_t w) { got.push_back(w); });
    keys.key_down({"AltRight", "AltGraph"}, 0);
    keys.key_down({"KeyQ", "@"}, 10);
    keys.key_up({"AltRight", "AltGraph"});
    keys.key_down({"KeyQ", "q"}, 20);
    EXPECT_EQ(got, (std::vector<std::uint16_t>{word(16, '@'), word(16, 'q')}));
}

TEST(WebKeys, AHeldKeyRepeatsAtThePcPaceUntilReleased) {
    std::vector<std::uint16_t> got;
    web_keys::Keyboard keys([&](std::uint16_t w) { got.push_back(w); });
    keys.key_down({"ArrowLeft", "ArrowLeft"}, 0);
    keys.repeat(499);
    EXPECT_EQ(got.size(), 1u);  // the press itself; the repeat starts after about 500 ms
    keys.repeat(1000);
    EXPECT_EQ(got.size(), 7u);  // then 10.9 a second
    keys.key_up({"ArrowLeft", "ArrowLeft"});
    keys.repeat(5000);
    EXPECT_EQ(got.size(), 7u);
    EXPECT_FALSE(keys.next_due());
}

TEST(WebKeys, TheTextInputTypesCodePage437WithoutAKey) {
    std::vector<std::uint16_t> got;
    web_keys::Keyboard keys([&](std::uint16_t w) { got.push_back(w); });
    // Held Left repeats until a character comes from the text input: that is a press too.
    keys.key_down({"ArrowLeft", "ArrowLeft"}, 0);
    for (const char32_t c : {U'W', U'\u00FC', U' ', U'\u20AC', U'\U0001F600', U'\r', U'\u00DF'})
        keys.type(c, 10);
    keys.repeat(5000);
    // No key behind the text: scan code 0. The euro sign is typed as its nearest letter, a
    // smiley has none and no key, and Enter comes as its key, not as text.
    EXPECT_EQ(got, (std::vector<std::uint16_t>{word(75, 0), word(0, 'W'), word(0, 0x81),
                                               word(0, ' '), word(0, 'E'), word(0, 0xE1)}));
    EXPECT_FALSE(keys.next_due());
}

TEST(WebKeys, OnlyTheGameKeysLoseTheirBrowserMeaning) {
    struct Case {
        DomKey event;
        bool typing;
        bool game_key;      // its browser action withheld
        bool browser_only;  // never reaches the game
    };
    // Tab moves the page's focus except in the name entry, which takes it as a character, as it
    // takes every key that types one: none may open a find bar there. The speed keys are the
    // physical keys, whatever they type.
    const Case cases[] = {
        {{"ArrowUp", "ArrowUp"}, false, true, false},
        {{"ArrowLeft", "ArrowLeft"}, false, true, false},
        {{"Space", " "}, false, true, false},
        {{"Backspace", "Backspace"}, true, true, false},
        {{"Tab", "Tab"}, false, false, true},
        {{"Tab", "Tab"}, true, true, false},
        {{"BracketRight", "]"}, false, true, false},
        {{"Slash", "/"}, false, true, false},
        {{"Slash", "-"}, false, true, false},         // German layout
        {{"Digit7", "/", true}, false, true, false},  // German layout: the find bar's key
        {{"Quote", "'"}, false, true, false},
        {{"KeyA", "a"}, false, false, false},
        {{"KeyA", "a"}, true, true, false},
        {{"Quote", "'"}, true, true, false},
        {{"", "\xC3\xA9"}, true, true, false},
        {{"KeyQ", "@", false, true, true}, true, true, false},    // AltGr as Ctrl+Alt
        {{"KeyR", "r", false, true}, true, false, false},         // Ctrl+R reloads
        {{"KeyF", "f", false, false, true}, true, false, false},  // Alt+F: a menu
        {{"F5", "F5"}, true, false, false},
        {{"Escape", "Escape"}, false, false, false},
        {{"Enter", "Enter"}, true, false, false},
        {{"ControlLeft", "Control"}, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web_keys::game_key(c.event, c.typing), c.game_key)
            << c.event.code << " " << c.event.key << " " << c.typing;
        EXPECT_EQ(web_keys::browser_only(c.event.code, c.typing), c.browser_only)
            << c.event.code << " " << c.typing;
    }
}

// The page's gamepads send the key of the program's table for each button of the browser's
// standard layout, and it gives the keystroke a pad gives on the desktop.
TEST(WebKeys, APadButtonIsTheKeyItIsOnTheDesktop) {
    for (const fixtures::PadCase& c : fixtures::pad_cases()) {
        const char* code = web_keys::pad_code(c.standard);
        EXPECT_EQ(code ? code : "", c.code) << c.control;
        if (!code) continue;
        std::vector<std::uint16_t> got;
        web_keys::Keyboard keys([&](std::uint16_t w) { got.push_back(w); });
        // As the page sends it: the US layout's character, else the code.
        const char chr = char(c.word & 0xFF);
        const std::string key = chr >= ' ' ? std::string(1, chr) : std::string(code);
        keys.key_down({code, key}, 0);
        EXPECT_EQ(got, std::vector<std::uint16_t>{c.word}) << c.control;
    }
    EXPECT_EQ(web_keys::pad_code(-1), nullptr);
    EXPECT_EQ(web_keys::pad_code(web_keys::kPadButtons), nullptr);
}

}  // namespace
