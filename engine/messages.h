// The message loop of a game and its fall timer.
#pragma once

enum {
    MSG_NONE = 0,
    MSG_REDRAW = 5,
    MSG_LANDED = 6,
    MSG_TICK = 7,
    MSG_NEWBOX = 8,
};

// An internal message or the scan code of the key read last.
extern int MESSAGE;
// Fall interval in BIOS ticks, 1 to 12.
extern int TIMEINT;

void getMessage();
void dispatchMessage();
int timeCome();
void test();
