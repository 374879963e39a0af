// The menu's dotted frame, the well picture beside it and the marker piece in the well.
#include "frontend/menu_picture.h"

#include <iterator>

#include "frontend/menu_items.h"
#include "platform/graphics.h"
#include "screen/look.h"

namespace {

// A block drawn as one vertical line per x.
struct Block {
    int colour;
    int left, right, top, bottom;
};

struct FlankColumn {
    int x, top;
};

struct Cell {
    int left, right, top, bottom;
    // Where the cell meets a slanted grid line: a pixel or a line in the cell's colour.
    enum { None, Pixel, Line } extra;
    look::Segment segment;
};

// Indices into kCells, by the grid's column and row.
enum CellId { C4R1, C4R2, C4R3, C5R3, C4R4, C5R4, C4R5, C5R5, C4R6, C5R6 };

struct Paint {
    CellId cell;
    int colour;
};

constexpr look::Segment kFrame[] = {
    {78, 118, 95, 118},   {80, 120, 95, 120},   {78, 118, 78, 402},   {80, 120, 80, 400},
    {166, 118, 251, 118}, {165, 120, 250, 120}, {252, 118, 252, 402}, {250, 120, 250, 400},
    {78, 402, 252, 402},  {80, 400, 250, 400},
};

constexpr FlankColumn kFlanks[] = {
    {377, 140}, {376, 150}, {375, 170}, {374, 190}, {373, 205}, {372, 220}, {371, 235}, {370, 250},
    {369, 267}, {368, 275}, {367, 280}, {366, 315}, {365, 315}, {364, 340}, {363, 360}, {362, 360},
    {361, 390}, {360, 395}, {489, 150}, {490, 170}, {491, 190}, {492, 205}, {493, 220}, {494, 260},
    {495, 280}, {496, 290}, {497, 310}, {498, 320}, {499, 330},
};

// The resting pieces, in drawing order; the L's corner pixels come after the first two.
constexpr Block kLyingL[] = {
    {YELLOW, 440, 499, 382, 400},
    {YELLOW, 480, 499, 363, 400},
};
constexpr Block kOtherPieces[] = {
    {RED, 401, 440, 382, 400},    {RED, 422, 459, 363, 381},   {BLUE, 382, 401, 342, 400},
    {BLUE, 362, 402, 342, 362},   {BLUE, 381, 381, 390, 400},  {RED, 401, 401, 390, 400},
    {GREEN, 422, 498, 342, 362},  {WHITE, 458, 496, 302, 342}, {YELLOW, 365, 423, 322, 342},
    {YELLOW, 386, 404, 302, 322}, {BLUE, 405, 424, 302, 322},  {BLUE, 425, 440, 282, 342},
    {BLUE, 424, 424, 302, 342},
};

constexpr look::Segment kGridRows[] = {
    {378, 120, 487, 120}, {377, 130, 488, 130}, {375, 142, 489, 142}, {374, 156, 490, 156},
    {373, 170, 491, 170}, {372, 186, 492, 186}, {371, 202, 493, 202}, {370, 222, 494, 222},
    {369, 242, 495, 242}, {367, 262, 496, 262}, {365, 282, 497, 282}, {364, 302, 497, 302},
    {363, 322, 497, 322}, {362, 342, 498, 342}, {362, 362, 498, 362}, {362, 382, 498, 382},
    {360, 400, 500, 400},
};

constexpr look::Segment kGridColumns[] = {
    {378, 120, 360, 400}, {396, 120, 380, 400}, {414, 120, 400, 400}, {432, 120, 420, 400},
    {442, 120, 440, 400}, {452, 120, 460, 400}, {470, 120, 480, 400}, {488, 120, 500, 400},
};

// Right wall, top, left wall and floor, two pixels outside the shaft.
constexpr look::Segment kOutline[] = {
    {490, 118, 502, 402},
    {376, 118, 489, 118},
    {376, 118, 358, 402},
    {358, 402, 502, 402},
};

constexpr Cell kCells[] = {
    {433, 441, 121, 129, Cell::None, {}},
    {432, 441, 131, 141, Cell::None, {}},
    {432, 441, 143, 155, Cell::Pixel, {431, 155, 431, 155}},
    {443, 452, 143, 155, Cell::None, {}},
    {431, 441, 157, 169, Cell::None, {}},
    {443, 452, 157, 169, Cell::None, {}},
    {431, 441, 171, 185, Cell::Line, {430, 179, 430, 185}},
    {443, 452, 171, 185, Cell::Line, {453, 173, 453, 185}},
    {430, 440, 187, 201, Cell::Line, {441, 187, 441, 189}},
    {443, 453, 187, 201, Cell::Line, {442, 190, 442, 201}},
};

// Each marker paints its own position green and blacks out the cells of its neighbours'
// positions that it does not use.
constexpr Paint kNewGame[] = {
    {C4R1, GREEN}, {C4R2, GREEN}, {C4R3, GREEN}, {C5R3, GREEN}, {C4R4, BLACK}, {C5R4, BLACK},
};
constexpr Paint kHighscore[] = {
    {C4R1, BLACK}, {C4R2, GREEN}, {C4R3, GREEN}, {C5R3, BLACK},
    {C4R4, GREEN}, {C5R4, GREEN}, {C4R5, BLACK}, {C5R5, BLACK},
};
constexpr Paint kCredits[] = {
    {C4R2, BLACK}, {C4R3, GREEN}, {C4R4, GREEN}, {C5R4, BLACK},
    {C4R5, GREEN}, {C5R5, GREEN}, {C4R6, BLACK}, {C5R6, BLACK},
};
// Column 5 row 4 is black already whenever this runs; painted anyway, as it always was.
constexpr Paint kExit[] = {
    {C4R3, BLACK}, {C4R4, GREEN}, {C5R4, BLACK}, {C4R5, GREEN},
    {C5R5, BLACK}, {C4R6, GREEN}, {C5R6, GREEN},
};

void draw_blocks(const Block* first, const Block* last) {
    for (const Block* b = first; b != last; ++b) {
        setcolor(b->colour);
        for (int x = b->left; x <= b->right; ++x) line(x, b->top, x, b->bottom);
    }
}

void paint_cell(const Paint& p) {
    const Cell& c = kCells[p.cell];
    setcolor(p.colour);
    for (int x = c.left; x <= c.right; ++x) line(x, c.top, x, c.bottom);
    if (c.extra == Cell::Pixel) putpixel(c.segment.x1, c.segment.y1, p.colour);
    if (c.extra == Cell::Line) line(c.segment.x1, c.segment.y1, c.segment.x2, c.segment.y2);
}

template <std::size_t N>
void show_marker(int item, const Paint (&cells)[N]) {
    setcolor(LIGHTRED);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
    for (const MenuItem& m : kMenuItems) outtextxy(m.x, m.y, m.text);
    setcolor(YELLOW);
    outtextxy(kMenuItems[item].x, kMenuItems[item].y, kMenuItems[item].text);
    for (const Paint& p : cells) paint_cell(p);
}

}  // namespace

void menubg() {
    look::dotted_frame(kFrame);
    setlinestyle(SOLID_LINE, 0, 0);

    setcolor(BLACK);
    for (int y = 120; y <= 400; ++y) line(378, y, 488, y);
    for (const FlankColumn& f : kFlanks) line(f.x, f.top, f.x, 400);

    draw_blocks(std::begin(kLyingL), std::end(kLyingL));
    // The L's top right corner lies outside the slanted right wall: background colour again.
    putpixel(499, 363, BLUE);
    putpixel(499, 364, BLUE);
    draw_blocks(std::begin(kOtherPieces), std::end(kOtherPieces));

    setcolor(DARKGRAY);
    look::draw_segments(kGridRows);
    look::draw_segments(kGridColumns);

    setcolor(WHITE);
    look::draw_segments(kOutline);
}

void new_game_gr() {
    show_marker(0, kNewGame);
}
void highscore_gr() {
    show_marker(1, kHighscore);
}
void credits_gr() {
    show_marker(2, kCredits);
}
void exit_gr() {
    show_marker(3, kExit);
}
