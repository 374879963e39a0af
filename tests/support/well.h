// The well as the tests picture it: rows of '.' for an empty cell and a colour digit for a
// filled one, the top row first.
#pragma once

#include <string>
#include <vector>

namespace fixtures {

// Rows `top` down to `bottom` of the well.
std::vector<std::string> well_rows(int top, int bottom = 0);

// Fills the well from the top row of `picture` down to row 0, screen copy (oldarea) alike.
void set_well(const std::vector<std::string>& picture);

// Makes `box` the falling piece with its lower-left corner at (x, y): written into the well
// and its screen copy, with the new, current and act rectangles on it.
void place_box(int x, int y);
// The same for shape `shape` of BOX in `colour`.
void place(int shape, int colour, int x, int y);

// The act rectangle: the cells the next draw() repaints.
void set_act(int x, int y, int w, int h);

}  // namespace fixtures
