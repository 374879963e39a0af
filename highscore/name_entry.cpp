// The name-entry screen and its key loop.
#include <cstring>

#include "highscore/ranking.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/look.h"

namespace {

constexpr int kLast = 9;  // the cursor's last place: ten characters at most

// Codes DATA.BLS cannot hold in a name: an LF would split its line, a Ctrl-Z end the data,
// a ':' end the name early; a 0 (the start of an extended key) would end it in memory.
bool unstorable(int code) {
    return code == pc_char::kCtrlAt || code == pc_char::kLineFeed || code == pc_char::kCtrlZ ||
           code == ':';
}

// The top edges leave a gap for the label "Name".
constexpr look::Segment kFrame[] = {
    {218, 168, 235, 168}, {220, 170, 235, 170}, {218, 168, 218, 252}, {220, 170, 220, 250},
    {306, 168, 391, 168}, {305, 170, 390, 170}, {392, 168, 392, 252}, {390, 170, 390, 250},
    {218, 252, 392, 252}, {220, 250, 390, 250},
};

void redraw(const char* entry) {
    bar(222, 200, 388, 230);
    outtextxy(250, 200, entry);
    keyboard::show_typed(entry);
}

}  // namespace

void playernamebg() {
    setbkcolor(BLUE);
    look::title(150, 5, "PLAYER NAME");
    putpixel(150, 20, RED);  // Kept: the titled screens keep their small blemishes.
    look::heading(240, 150, "Name");
    look::dotted_frame(kFrame);

    setcolor(YELLOW);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
    outtextxy(250, 200, "-eingeben-");
}

void getname(char* entry) {
    playernamebg();
    setfillstyle(SOLID_FILL, BLUE);
    // Kept: the name entry takes Escape, Tab and other keys as characters; Enter alone stores
    // "NONAME"; past ten characters each key replaces the tenth.
    // The field keeps the old text behind the cursor; every stored character is followed
    // by a 0, so none of it is ever shown or kept.
    // Every key is text until Enter; a phone brings up its own keyboard meanwhile.
    const keyboard::Typing typing;
    keyboard::show_typed("");
    int i = 0;
    for (;;) {
        const int eingabe = getch();
        if (eingabe == pc_char::kEnter) {
            if (i == 0) {
                // Leaves the name-entry picture up, as it always did; the caller clears next.
                std::strcpy(entry, "NONAME");
                return;
            }
            cleardevice();
            setbkcolor(BLUE);
            return;
        }
        if (eingabe == pc_char::kBackspace) {
            if (i == 0) continue;
            if (i == kLast && entry[kLast] != 0) {
                entry[kLast] = 0;
            } else {
                entry[--i] = 0;
            }
            redraw(entry);
            continue;
        }
        // Mended: name entry ignores an arrow key (or any extended key) whole, and the codes the
        // file cannot hold. An extended key used to put its 0 and its scan code into the name,
        // and the codes 10, 26 and ':' broke the saved file.
        if (unstorable(eingabe)) {
            if (eingabe == pc_char::kCtrlAt) getch();
            continue;
        }
        entry[i] = char(eingabe);
        entry[i + 1] = 0;
        redraw(entry);
        if (i < kLast) ++i;
    }
}
