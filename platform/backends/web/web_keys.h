// How the page's keyboard becomes PC keystrokes: the DOM `code` names the physical key by its
// USB HID usage, so a key gives the scan code the desktop window gives it whatever the layout;
// the DOM `key` is the typed character. From there the desktop's rules apply unchanged
// (key_rules::Input: Ctrl and Alt combinations, the keypad, the typematic repeat). Plain
// strings and integers only, so the rules can be checked without a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/backends/keys/key_pad.h"
#include "platform/backends/keys/key_rules.h"

namespace web_keys {

// The USB HID usage of a KeyboardEvent.code, 0 for codes the PC keyboard has no key for.
int usage(std::string_view code);

// The buttons of the browser's standard gamepad layout.
constexpr int kPadButtons = 17;
// The code of the key that button `index` of that layout stands for (keys/key_pad.h), null for
// one that stands for none: the page's gamepads send it as a key event, as the desktop's hold
// the key.
const char* pad_code(int index);

// Keys that are the browser's alone and never reach the game: Tab, except while typing, so
// a player with no mouse can always leave the picture for the page's buttons.
bool browser_only(std::string_view code, bool typing);

// One keydown or keyup as the DOM reports it.
struct DomKey {
    std::string_view code;
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool repeat = false;  // the system's own repeat of a held key
};

// Keys the game uses whose browser action (scrolling, focus moves, going back, a find bar) is
// withheld; every other key keeps its browser meaning. While the game takes every key as text
// (`typing`, the name entry) that is Tab and every key that types a character.
bool game_key(const DomKey& event, bool typing);

class Keyboard {
  public:
    explicit Keyboard(key_rules::Input::Sink sink) : input_(std::move(sink)) {}

    void key_down(const DomKey& event, std::int64_t now_ms);
    void key_up(const DomKey& event);
    void focus_lost();
    // A character of the page's own text input (a phone's keyboard): no key is behind it.
    void type(char32_t code_point, std::int64_t now_ms);

    void repeat(std::int64_t now_ms) { input_.repeat(now_ms); }
    std::optional<std::int64_t> next_due() const { return input_.next_due(); }

  private:
    key_rules::Input input_;
    bool altgr_held_ = false;  // the layout's AltGr, which the DOM reports as a key of its own
};

}  // namespace web_keys
