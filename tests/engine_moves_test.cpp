// Moving, dropping and turning the falling piece, on small fixtures of the well.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/moves.h"
#include "engine/playfield.h"
#include "support/fixtures.h"
#include "support/well.h"

namespace {

using fixtures::place;
using fixtures::well_rows;

// Tests with several cases call SetUp() again by hand, since the framework runs it just once for
// each test.
class Moves : public ::testing::Test {
  protected:
    void SetUp() override { fixtures::empty_well(); }
};

// Holds a rectangle as the engine does, with extents one less than the number of cells: {0, 4, 2,
// 1} covers columns 0 to 2 and rows 4 to 5.
struct Rect4 {
    int x, y, w, h;
    bool operator==(const Rect4&) const = default;
};
Rect4 cur() {
    return {curX, curY, curW, curH};
}
// The proposed rectangle. After a move, done or refused, it must equal the cur rectangle, or the
// next move would start from a stale proposal.
Rect4 fresh() {
    return {newX, newY, newW, newH};
}
Rect4 act() {
    return {actX, actY, actW, actH};
}

// GoogleTest finds this by its name and argument type and uses it to print rectangles when a
// comparison fails.
void PrintTo(const Rect4& r, std::ostream* os) {
    *os << "{" << r.x << "," << r.y << "," << r.w << "," << r.h << "}";
}

TEST_F(Moves, SidewaysAtTheWallsIsRefused) {
    place(1, 2, 0, 4);
    actX = 7;  // marks that a refused move leaves the act rectangle alone
    const auto before = well_rows(5, 4);
    EXPECT_EQ(moveLeft(), 0);
    EXPECT_EQ(MESSAGE, MSG_NONE);
    EXPECT_EQ(well_rows(5, 4), before);
    EXPECT_EQ(cur(), (Rect4{0, 4, 2, 1}));
    EXPECT_EQ(fresh(), cur());
    EXPECT_EQ(actX, 7);

    place(0, 3, 5, 29);  // shape 0 as it enters, against the right wall
    EXPECT_EQ(moveRight(), 0);
    EXPECT_EQ(MESSAGE, MSG_NONE);
    // The bar covers columns 5 to 5 + 3 = 8, the last one, so there is no room to the right.
    EXPECT_EQ(cur(), (Rect4{5, 29, 3, 0}));
    EXPECT_EQ(well_rows(29, 29)[0], ".....3333");
}

// A sideways move sets x and w of the act rectangle and leaves y and h, so values unlike the
// piece's own rows are put there to show it.
TEST_F(Moves, SidewaysSetsTheColumnsOfTheActRectangle) {
    place(3, 5, 4, 10);
    actY = 9;  // rows of the act rectangle stay from the operation before
    actH = 2;
    EXPECT_EQ(moveLeft(), 1);
    EXPECT_EQ(MESSAGE, MSG_REDRAW);
    EXPECT_EQ(cur(), (Rect4{3, 10, 2, 1}));
    EXPECT_EQ(fresh(), cur());
    EXPECT_EQ(act(), (Rect4{3, 9, 3, 2}));  // the new columns 3..5 plus the left one, 6
    EXPECT_EQ(well_rows(11, 10), (std::vector<std::string>{"....5....", "...555..."}));

    EXPECT_EQ(moveRight(), 1);
    EXPECT_EQ(cur(), (Rect4{4, 10, 2, 1}));
    EXPECT_EQ(act(), (Rect4{3, 9, 3, 2}));  // from the old left column 3 to 6
    EXPECT_EQ(well_rows(11, 10), (std::vector<std::string>{".....5...", "....555.."}));
}

TEST_F(Moves, StepDownSetsTheRowsOfTheActRectangle) {
    place(6, 1, 2, 5);
    actX = 2;
    actW = 1;
    EXPECT_EQ(moveDown(), 1);
    EXPECT_EQ(MESSAGE, MSG_REDRAW);
    EXPECT_EQ(cur(), (Rect4{2, 4, 1, 1}));
    // The piece covered rows 5 and 6 and now covers 4 and 5; the act rectangle takes in 4 to 6,
    // with the row just left. Its columns stay as set above.
    EXPECT_EQ(act(), (Rect4{2, 4, 1, 2}));
    EXPECT_EQ(active, 1);
}

TEST_F(Moves, StepDownOnTheFloorOrTheStackLands) {
    struct Case {
        int y;
        int landedRow;  // a landed square in column 6 of this row, -1 for none
    };
    // One case rests on the floor, the other at row 3 on a landed square in row 2. Refusal leaves
    // the piece in the well and ends its being active.
    for (const Case& k : {Case{0, -1}, Case{3, 2}}) {
        SetUp();
        if (k.landedRow >= 0) area[k.landedRow][6] = 7;
        place(4, 2, 5, k.y);  // .XX / XX. : column 6 has a square in the bottom row
        const auto before = well_rows(k.y + 1, 0);
        EXPECT_EQ(moveDown(), 0);
        EXPECT_EQ(active, 0);
        EXPECT_EQ(MESSAGE, MSG_LANDED);
        EXPECT_EQ(well_rows(k.y + 1, 0), before);
        EXPECT_EQ(cur(), (Rect4{5, k.y, 2, 1}));
        EXPECT_EQ(fresh(), cur());
    }
}

// Resting on a square does not land a piece; a refused step down does. Until then it can still
// slide away.
TEST_F(Moves, RestingPieceSlidesOffTheStackAndFallsOn) {
    area[0][3] = 7;
    place(6, 2, 3, 1);
    EXPECT_EQ(moveRight(), 1);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(moveDown(), 1);  // column 3 of row 0 is no longer under it
    EXPECT_EQ(moveDown(), 0);
    EXPECT_EQ(cur(), (Rect4{4, 0, 1, 1}));
}

TEST_F(Moves, DropPaintsEveryRowAndEndsLanded) {
    area[3][6] = 4;
    // The landed square goes into oldarea too, or the comparison at the end would fail on it.
    oldarea[3][6] = 4;
    place(3, 6, 5, 28);  // as it enters
    // Steps down set only the rows of the act rectangle, so its columns must already span the
    // piece, here 5 to 7.
    fixtures::set_act(5, 28, 2, 1);
    fallDown();
    EXPECT_EQ(MESSAGE, MSG_LANDED);
    EXPECT_EQ(active, 0);
    // The piece's middle column, 6, meets the landed square in row 3, so its lower row stops at 4.
    EXPECT_EQ(cur(), (Rect4{5, 4, 2, 1}));
    EXPECT_EQ(well_rows(5, 3), (std::vector<std::string>{"......6..", ".....666.", "......4.."}));
    // Each step was painted: the shadow of the screen agrees with the well everywhere.
    EXPECT_EQ(std::memcmp(area, oldarea, sizeof area), 0);
}

// `cur` and `act` are what is expected after a turn that succeeds; refused cases leave them empty,
// as the test returns before reading them.
struct TurnCase {
    const char* name;
    std::vector<Rect4> landed;  // landed squares as {x, y, 0, 0}
    int shape;
    int turnsBefore;  // turns made on an empty well at (x, y) before the landed squares come
    int x, y;
    int result;
    Rect4 cur;
    Rect4 act;
};

class Turns : public Moves, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, PlaceAndActRectangle) {
    const TurnCase& k = GetParam();
    place(k.shape, 3, k.x, k.y);
    // The preparing turns come before the landed squares, which might otherwise block them.
    for (int i = 0; i < k.turnsBefore; ++i) ASSERT_EQ(rotate(), 1);
    for (const Rect4& s : k.landed) area[s.y][s.x] = 7;
    const Rect4 before = cur();
    int boxBefore[4][4];
    std::memcpy(boxBefore, box, sizeof box);
    const auto wellBefore = well_rows(29, 0);
    MESSAGE = MSG_NONE;
    // No real rectangle has these values, so a refused turn that touched the act rectangle would
    // show.
    fixtures::set_act(-9, -9, -9, -9);

    EXPECT_EQ(rotate(), k.result);
    EXPECT_EQ(fresh(), cur());
    if (k.result == 0) {
        EXPECT_EQ(MESSAGE, MSG_NONE);
        EXPECT_EQ(cur(), before);
        EXPECT_EQ(std::memcmp(box, boxBefore, sizeof box), 0);
        EXPECT_EQ(well_rows(29, 0), wellBefore);
        // A refused turn leaves no trace: box, well, message and all rectangles are as before.
        EXPECT_EQ(act(), (Rect4{-9, -9, -9, -9}));
        return;
    }
    EXPECT_EQ(MESSAGE, MSG_REDRAW);
    EXPECT_EQ(cur(), k.cur);
    EXPECT_EQ(act(), k.act);
    // The turned piece stands where the cur rectangle says, and nothing else of it is left.
    int squares = 0;
    for (int r = 0; r <= 29; ++r) {
        for (int c = 0; c <= 8; ++c) {
            // The piece has colour 3 and the landed squares 7, so this picks out the piece's
            // squares alone. One left behind at the old place would fall outside the rectangle or
            // raise the count above 4.
            if (area[r][c] != 3) continue;
            ++squares;
            EXPECT_TRUE(c >= curX && c <= curX + curW && r >= curY && r <= curY + curH)
                << "square at " << r << "," << c;
            EXPECT_EQ(box[r - curY][c - curX], 3);
        }
    }
    EXPECT_EQ(squares, 4);
}

// Upright, a bar at row 27 would reach row 30, so it moves down to 26 to end at 29. The
// point_right piece turns at (3, 0) into XXX over .X.; a landed square at (5, 0), in its empty
// corner, pushes it left to x = 2. The push is refused if (2, 1) is taken or it would leave the
// well. A square at (5, 1), where the turned piece itself would lie, refuses the turn, though one
// column left is free.
INSTANTIATE_TEST_SUITE_P(
    Rotation, Turns,
    ::testing::Values(
        TurnCase{"square_stays", {}, 6, 0, 3, 10, 1, {3, 10, 1, 1}, {3, 10, 1, 1}},
        TurnCase{"bar_upright", {}, 0, 0, 2, 10, 1, {2, 10, 0, 3}, {2, 10, 3, 3}},
        TurnCase{"bar_upright_row27", {}, 0, 0, 2, 27, 1, {2, 26, 0, 3}, {2, 26, 3, 3}},
        TurnCase{"bar_upright_row29", {}, 0, 0, 5, 29, 1, {5, 26, 0, 3}, {5, 26, 3, 3}},
        TurnCase{"bar_flat", {}, 0, 1, 2, 10, 1, {2, 10, 3, 0}, {2, 10, 3, 3}},
        TurnCase{"point_right_pushed", {{5, 0, 0, 0}}, 3, 1, 3, 0, 1, {2, 0, 2, 1}, {2, 0, 3, 2}},
        TurnCase{"point_right_push_blocked", {{5, 0, 0, 0}, {2, 1, 0, 0}}, 3, 1, 3, 0, 0, {}, {}},
        TurnCase{"push_past_left_wall", {{2, 0, 0, 0}}, 3, 1, 0, 0, 0, {}, {}},
        TurnCase{"collides_where_it_stands", {{5, 1, 0, 0}}, 3, 1, 3, 0, 0, {}, {}},
        TurnCase{"bar_blocked", {{2, 12, 0, 0}}, 0, 0, 2, 10, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A flat bar needs four columns, so 5 is the last x that fits; from columns 6, 7 and 8 alike it
// ends there.
TEST_F(Moves, UprightBarAtTheRightWallTurnsFlatAgainstIt) {
    for (int c : {6, 7, 8}) {
        SetUp();
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i < 4; ++i) box[r][i] = i == 0 ? 2 : 0;
        }
        // putNewBox() writes at the new rectangle while the piece's place is kept in cur, so both
        // are set to the same values.
        newX = curX = c;
        newY = curY = 0;
        newW = curW = 0;
        newH = curH = 3;
        putNewBox();
        EXPECT_EQ(rotate(), 1);
        EXPECT_EQ(cur(), (Rect4{5, 0, 3, 0}));
        // For c = 8 the width is 6, which reaches column 11 although the well ends at 8, so
        // whoever walks this rectangle must allow for columns outside.
        EXPECT_EQ(act(), (Rect4{5, 0, c + 3 - 5, 3}));  // up to column c + 3, past the well
        EXPECT_EQ(well_rows(3, 0),
                  (std::vector<std::string>{".........", ".........", ".........", ".....2222"}));
    }
}

// Pieces enter at row 28, two rows high. Turned they need three, and as 29 is the top row their
// lower edge goes to 27.
TEST_F(Moves, ShapesTurnAfterEnteringIntoTwoColumnsThreeRows) {
    const std::vector<std::string> turned[] = {
        {"XX", "X.", "X."},  // shape 1
        {"X.", "X.", "XX"},  // shape 2
        {"X.", "XX", "X."},  // shape 3
        {"X.", "XX", ".X"},  // shape 4
        {".X", "XX", "X."},  // shape 5
    };
    for (int shape = 1; shape <= 5; ++shape) {
        SetUp();
        place(shape, 4, 5, 28);
        EXPECT_EQ(rotate(), 1) << shape;
        EXPECT_EQ(cur(), (Rect4{5, 27, 1, 2})) << shape;
        std::vector<std::string> seen;
        // Rows are read from the top down to match the order of the strings in `turned`.
        for (int r = 29; r >= 27; --r) {
            seen.push_back(std::string(area[r][5] ? "X" : ".") + (area[r][6] ? "X" : "."));
        }
        EXPECT_EQ(seen, turned[shape - 1]) << shape;
        for (int r = 26; r <= 29; ++r) {
            for (int c = 0; c < 9; ++c) {
                // Row 26 must be empty throughout; in rows 27 to 29 only columns 5 and 6 may hold
                // squares.
                if (r == 26 || (c != 5 && c != 6)) {
                    EXPECT_EQ(area[r][c], 0) << r << "," << c;
                }
            }
        }
    }
}

// The place is far enough from walls, floor and top that no turn is pushed, so four turns must
// restore the box, the position and the well exactly.
TEST_F(Moves, FourTurnsBringThePieceBack) {
    for (int shape = 0; shape < 7; ++shape) {
        SetUp();
        place(shape, 5, 2, 8);
        int start[4][4];
        std::memcpy(start, box, sizeof box);
        const auto well = well_rows(29, 0);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(rotate(), 1) << shape;
        EXPECT_EQ(std::memcmp(start, box, sizeof box), 0) << shape;
        EXPECT_EQ(cur(), (Rect4{2, 8, getW(), getH()})) << shape;
        EXPECT_EQ(well_rows(29, 0), well) << shape;
    }
}

}  // namespace
