// The keyboard protocol: the 15-keystroke buffer, getch's two-part extended keys, bioskey,
// and the keystrokes taken back out of the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

TEST(Keyboard, BufferHoldsFifteenKeystrokesAndDropsFurtherOnes) {
    fixtures::use_script("");
    // Each keystroke gets its own character, 'a' to 'o', so the reads below can prove order as
    // well as number.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard::push(keyboard::word(30, 'a' + i)));
    // A refused push returns false and leaves the stored keystrokes as they were, which the count
    // and the reads then confirm.
    EXPECT_FALSE(keyboard::push(keyboard::word(31, 's')));
    EXPECT_EQ(keyboard::count(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(getch(), 'a' + i);  // first in, first out
    EXPECT_FALSE(keyboard::waiting());
}

TEST(Keyboard, GetchGivesAnExtendedKeyAsZeroThenItsScanCode) {
    fixtures::use_script("key up\nkey A\nkey enter\n");
    // Up has no character, so its 0 announces a second read; a caller that stopped here would take
    // the 72 for 'H'.
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 72);
    EXPECT_EQ(getch(), 'A');
    EXPECT_EQ(getch(), 13);
}

TEST(Keyboard, BioskeyPeeksWithOneAndRemovesWithZero) {
    fixtures::use_script("key ]\nkey down\n");
    // The scan code is the high byte and the character the low one: 27 * 256 + 93 = 7005.
    const int word = bioskey(1);
    EXPECT_EQ(word, 27 * 256 + ']');
    EXPECT_EQ(bioskey(1), word);  // the key stays
    EXPECT_EQ(bioskey(0), word);
    EXPECT_EQ(bioskey(1), 80 * 256);
    EXPECT_EQ(bioskey(0) >> 8, 80);
}

TEST(Keyboard, ScriptedKeysCarryUsLayoutScanCodes) {
    fixtures::use_script("type aA]/4 \nkey space\nkey esc\nkey backspace\nkey tab\nraw 5 0\n");
    // Shift changes only the low byte: 'a' is 7777 and 'A' 7745, both with scan code 30.
    const int expected[] = {30 * 256 + 'a', 30 * 256 + 'A', 27 * 256 + ']', 53 * 256 + '/',
                            5 * 256 + '4',  57 * 256 + ' ', 57 * 256 + 32,  1 * 256 + 27,
                            14 * 256 + 8,   15 * 256 + 9,   5 * 256};
    for (int w : expected) EXPECT_EQ(bioskey(0), w);
}

TEST(Keyboard, TakeAfterLeavesTheFirstKeystrokesAndHandsOutTheRest) {
    fixtures::use_script("");
    for (int i = 0; i < 5; ++i) keyboard::push(keyboard::word(30, 'a' + i));
    // The argument is how many of the oldest keystrokes stay.
    const keyboard::Keystrokes taken = keyboard::take_after(2);
    EXPECT_EQ(std::vector<std::uint16_t>(taken.begin(), taken.end()),
              (std::vector<std::uint16_t>{keyboard::word(30, 'c'), keyboard::word(30, 'd'),
                                          keyboard::word(30, 'e')}));
    EXPECT_EQ(keyboard::count(), 2);
    EXPECT_EQ(getch(), 'a');
    // Only 'b' is left by now, so keeping one leaves nothing to take.
    EXPECT_EQ(keyboard::take_after(1).size, 0);
    EXPECT_EQ(getch(), 'b');
}

}  // namespace
