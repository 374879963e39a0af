/*
 * Keystroke words queue here between push, which appends them, and getch and bioskey, which take
 * the oldest first. Both readers block in wait_until_buffered, whose loop ends only once a push
 * has happened during the backend's wait. The owed scan code belongs to getch alone: bioskey
 * neither sees nor clears it.
 */
#include "platform/keyboard.h"

#include <array>

#include "platform/backend.h"
#include "platform/hardware.h"

namespace {

// Ring buffer of keystroke words, as the BIOS keeps them.
struct KeyBuffer {
    std::array<std::uint16_t, kKeyBufferSize> words{};
    int head = 0;
    int size = 0;
};

KeyBuffer buffer;
// getch hands out an extended key in two calls; this is the scan code still owed.
int owed_scan = -1;
int typing_depth = 0;

std::uint16_t pop() {
    const std::uint16_t w = buffer.words[std::size_t(buffer.head)];
    buffer.head = (buffer.head + 1) % kKeyBufferSize;
    --buffer.size;
    return w;
}

void wait_until_buffered() {
    while (buffer.size == 0) backend().wait_for_keys(true);
}

}  // namespace

namespace keyboard {

bool push(std::uint16_t keystroke) {
    if (buffer.size == kKeyBufferSize) return false;
    // The tail is worked out from head and size: with head in the last slot and size 2, the word
    // goes to slot 1.
    buffer.words[std::size_t((buffer.head + buffer.size) % kKeyBufferSize)] = keystroke;
    ++buffer.size;
    return true;
}

bool waiting() {
    return buffer.size > 0;
}
int count() {
    return buffer.size;
}

Keystrokes take_after(int keep) {
    Keystrokes taken;
    for (int i = keep; i < buffer.size; ++i) {
        taken.words[std::size_t(taken.size++)] =
            buffer.words[std::size_t((buffer.head + i) % kKeyBufferSize)];
    }
    // Lowering size is enough to drop the newest words; head stays where it is.
    if (buffer.size > keep) buffer.size = keep;
    return taken;
}

void reset() {
    buffer = KeyBuffer{};
    owed_scan = -1;
}

Typing::Typing() {
    // Typings may nest, and only the outermost one switches the backend.
    if (typing_depth++ == 0) backend().text_entry(true);
}

Typing::~Typing() {
    if (--typing_depth == 0) backend().text_entry(false);
}

bool typing() {
    return typing_depth > 0;
}

void show_typed(const char* cp437_text) {
    backend().text_typed(cp437_text);
}

}  // namespace keyboard

int getch() {
    if (owed_scan >= 0) {
        const int scan = owed_scan;
        owed_scan = -1;
        return scan;
    }
    wait_until_buffered();
    const std::uint16_t w = pop();
    const int chr = w & 0xFF;
    // The word 0x4800 gives 0 now and 0x48 on the next call, without waiting; 0x1E61 gives 0x61
    // and owes nothing.
    if (chr == 0) owed_scan = w >> 8;
    return chr;
}

int bioskey(int cmd) {
    switch (cmd) {
        case 0:
            wait_until_buffered();
            return pop();
        case 1:
            // One look without a loop, so a poll can find nothing and return.
            if (buffer.size == 0) backend().wait_for_keys(false);
            if (buffer.size == 0) return 0;
            // A keystroke word of 0 still means "a key waits".
            return buffer.words[std::size_t(buffer.head)] ? buffer.words[std::size_t(buffer.head)]
                                                          : 1;
        default:
            return 0;
    }
}
