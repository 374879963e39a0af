// Graphics operations over the in-memory screen, with the drawing state kept between calls.
#pragma once

#include "platform/palette.h"

enum graphics_drivers { DETECT = 0 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1 };
enum line_widths { NORM_WIDTH = 1 };
enum text_directions { HORIZ_DIR = 0 };
enum fonts { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, GOTHIC_FONT = 4, TRIPLEX_SCR_FONT = 7 };

// The driver directory names where drivers were once loaded from; it plays no part here.
void initgraph(int* driver, int* mode, const char* path);
void closegraph();
void cleardevice();

void setcolor(int colour);
void setbkcolor(int colour);
void setfillstyle(int pattern, int colour);
void setlinestyle(int style, unsigned pattern, int thickness);
void settextstyle(int font, int direction, int size);

void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
void outtextxy(int x, int y, const char* text);

// Queries the game never needs but tests and tools do.
int getpixel(int x, int y);
int getcolor();
int getbkcolor();
int textwidth(const char* text);
int textheight(const char* text);
bool graphics_open();
