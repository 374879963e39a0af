// Every text of the game, drawn at its place, keeps inside the room its screen leaves for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

struct Text {
    int font, size, x, y;
    const char* text;
};

// Inclusive pixel box; `any` is false when nothing was drawn.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    bool any = false;
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        any = true;
    }
    bool operator==(const Ink&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ink& ink) {
    if (!ink.any) return out << "(nothing)";
    return out << "x " << ink.left << ".." << ink.right << ", y " << ink.top << ".." << ink.bottom;
}

std::ostream& operator<<(std::ostream& out, const Text& t) {
    return out << '"' << cp437::to_utf8(t.text) << "\" font " << t.font << " size " << t.size
               << " at (" << t.x << ", " << t.y << ")";
}

// What outtextxy puts on the screen.
Ink drawn(const Text& t) {
    cleardevice();
    setcolor(WHITE);
    settextstyle(t.font, HORIZ_DIR, t.size);
    outtextxy(t.x, t.y, t.text);
    Ink ink;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (getpixel(x, y) != BLACK) ink.add(x, y);
        }
    }
    return ink;
}

class BoxSink final : public font::StrokeSink {
  public:
    Ink ink;
    void segment(int x1, int y1, int x2, int y2) override {
        ink.add(x1, y1);
        ink.add(x2, y2);
    }
};

// The strokes the font gives for it, unclipped.
Ink stroked(const Text& t) {
    BoxSink sink;
    font::stroke_text(t.font, t.size, t.x, t.y, t.text, sink);
    return sink.ink;
}

// The strokes' extent, after checking that the screen shows just that (clipped to it).
Ink measured(const Text& t) {
    const Ink strokes = stroked(t);
    Ink on_screen = strokes;
    on_screen.left = std::max(on_screen.left, 0);
    on_screen.top = std::max(on_screen.top, 0);
    on_screen.right = std::min(on_screen.right, kScreenWidth - 1);
    on_screen.bottom = std::min(on_screen.bottom, kScreenHeight - 1);
    EXPECT_EQ(drawn(t), on_screen) << t << ": the screen and the strokes disagree";
    EXPECT_TRUE(strokes.any) << t << " draws nothing";
    return strokes;
}

// Text styles of the screens.
constexpr int kHeading = 1;  // TRIPLEX_FONT 3, and 1 for the credits' role headings
constexpr int kTitle = 4;    // GOTHIC_FONT
constexpr int kScript = 7;   // TRIPLEX_SCR_FONT

// Names that reach as far up and down as letters go, and the widest score texts.
constexpr const char* kLowName = "Jgypqfjl\x84\x81";  // Jgypqfjläü
constexpr const char* kHighName =
    "\x8e\x99\x9a\x90\xa5"
    "Bfkl\xe1";  // ÄÖÜÉÑBfklß
constexpr const char* kWideName = "WWWWWWWWWW";
constexpr const char* kLowest = "-2147483648";
constexpr const char* kHighest = "2147483600";
constexpr const char* kLowLine = "Gregory Quigley-Jupp";
constexpr const char* kHighLine =
    "\x99zil \x8e"
    "bt \x9a"
    "hlf Kie\xe1l";  // Özil Äbt Ühlf Kießl

struct Place {
    const char* what;
    Text text;
    int left, top, right, bottom;  // the ink stays inside, all four included
};

TEST(FontExtents, EveryTextKeepsInsideItsPlace) {
    fixtures::use_script("");
    const int value_height = font::text_height(kScript, 3);
    const Place places[] = {
        // Headings in the openings of the frames, above the frame line under them.
        {"menu heading", {kHeading, 3, 100, 100, "Menu"}, 96, 100, 164, 117},
        {"table heading Name", {kHeading, 3, 100, 95, "Name"}, 96, 95, 164, 112},
        {"table heading Score", {kHeading, 3, 470, 95, "Score"}, 461, 95, 529, 112},
        {"credits frame heading", {kHeading, 3, 100, 90, "Name"}, 96, 90, 164, 107},
        {"name entry label", {kHeading, 3, 240, 150, "Name"}, 236, 150, 304, 167},
        // Titles on the screen and clear of the heading under them.
        {"menu title", {kTitle, 6, 180, 20, "BLOXEN X"}, 0, 20, 639, 98},
        {"table title", {kTitle, 6, 160, 20, "HIGHSCORE"}, 0, 20, 639, 93},
        {"credits title", {kTitle, 6, 180, 20, "CREDITS"}, 0, 20, 639, 88},
        {"game title", {kTitle, 6, 300, 30, "GAME"}, 193, 30, 639, 148},
        {"name entry title", {kTitle, 5, 150, 20, "PLAYER NAME"}, 0, 20, 639, 148},
        {"game over shadow", {kTitle, 8, 80, 180, "GAME OVER"}, 0, 0, 639, 479},
        {"game over", {kTitle, 8, 85, 185, "GAME OVER"}, 0, 0, 639, 479},
        // Labels end where the values begin; the values stay in the place cleared for them.
        {"level label", {kHeading, 3, 300, 150, "Level:"}, 300, 150, 379, 179},
        {"score label", {kHeading, 3, 300, 180, "Score:"}, 300, 180, 379, 299},
        {"level value", {kScript, 3, 380, 150, kHighest}, 380, 150, 639, 150 + value_height - 1},
        {"score value", {kScript, 3, 380, 180, kHighest}, 380, 180, 639, 180 + value_height - 1},
        // Table rows inside the table's frame (inner edges x 20 and 610, y 435).
        {"rank 10", {kHeading, 3, 25, 395, "10."}, 21, 395, 89, 434},
        {"last name", {kScript, 2, 90, 395, kLowName}, 21, 395, 449, 434},
        {"lowest points", {kScript, 2, 450, 395, kLowest}, 450, 395, 609, 434},
        // The name entry's box, which every redraw clears.
        {"name prompt", {kScript, 2, 250, 200, "-eingeben-"}, 222, 200, 388, 230},
        {"typed name", {kScript, 2, 250, 200, kLowName}, 222, 200, 388, 230},
        {"typed capitals", {kScript, 2, 250, 200, "\x8e\x99\x9a\x90\xa5"}, 222, 200, 388, 230},
        // Credits inside their frame (inner edges x 20 and 610, y 450), in two columns.
        {"role heading", {kHeading, 1, 60, 250, "Doku & Pr\x84sentation"}, 21, 250, 329, 449},
        {"credits name", {kScript, 1, 80, 380, kLowLine}, 21, 380, 329, 449},
        {"developer", {kScript, 1, 350, 370, kLowLine}, 330, 370, 609, 449},
    };
    for (const Place& p : places) {
        const Ink ink = measured(p.text);
        EXPECT_TRUE(ink.left >= p.left && ink.right <= p.right && ink.top >= p.top &&
                    ink.bottom <= p.bottom)
            << p.what << ": " << p.text << " covers " << ink << ", room x " << p.left << ".."
            << p.right << ", y " << p.top << ".." << p.bottom;
    }
}

struct Neighbours {
    const char* what;
    Text one, other;
};

// Neighbouring texts keep at least one free pixel between them.
TEST(FontExtents, NeighbouringTextsDoNotTouch) {
    fixtures::use_script("");
    const Neighbours pairs[] = {
        {"menu items 1-2", {kScript, 2, 110, 195, "New Game"}, {kScript, 2, 110, 230, "Highscore"}},
        {"menu items 2-3", {kScript, 2, 110, 230, "Highscore"}, {kScript, 2, 110, 265, "Credits"}},
        {"menu items 3-4", {kScript, 2, 110, 265, "Credits"}, {kScript, 2, 110, 300, "Exit"}},
        {"table names", {kScript, 2, 90, 125, kLowName}, {kScript, 2, 90, 155, kHighName}},
        {"table points", {kScript, 2, 450, 125, kLowest}, {kScript, 2, 450, 155, kLowest}},
        {"rank labels", {kHeading, 3, 40, 365, "9."}, {kHeading, 3, 25, 395, "10."}},
        {"rank and name", {kHeading, 3, 25, 395, "10."}, {kScript, 2, 90, 395, kLowName}},
        {"name and points", {kScript, 2, 90, 125, kWideName}, {kScript, 2, 450, 125, kLowest}},
        {"labels", {kHeading, 3, 300, 150, "Level:"}, {kHeading, 3, 300, 180, "Score:"}},
        {"label and value", {kHeading, 3, 300, 180, "Score:"}, {kScript, 3, 380, 180, kHighest}},
        {"values", {kScript, 3, 380, 150, kHighest}, {kScript, 3, 380, 180, kHighest}},
        {"role and name",
         {kHeading, 1, 60, 130, "Hauptprogrammierer"},
         {kScript, 1, 80, 150, kHighLine}},
        {"name lines", {kScript, 1, 80, 150, kLowLine}, {kScript, 1, 80, 170, kHighLine}},
        {"name and next role",
         {kScript, 1, 80, 170, kLowLine},
         {kHeading, 1, 60, 200, "Grafikdesign"}},
        {"umlaut role and name",
         {kHeading, 1, 60, 250, "Doku & Pr\x84sentation"},
         {kScript, 1, 80, 270, kHighLine}},
        {"developers", {kHeading, 1, 330, 140, "Entwickler"}, {kScript, 1, 350, 170, kHighLine}},
    };
    for (const Neighbours& n : pairs) {
        const Ink a = measured(n.one);
        const Ink b = measured(n.other);
        const bool apart = a.right + 1 < b.left || b.right + 1 < a.left || a.bottom + 1 < b.top ||
                           b.bottom + 1 < a.top;
        EXPECT_TRUE(apart) << n.what << ": " << n.one << " covers " << a << ", " << n.other
                           << " covers " << b;
    }
}

}  // namespace
