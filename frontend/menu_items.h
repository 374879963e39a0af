// The four menu items, shared by the menu and its selection markers.
#pragma once

struct MenuItem {
    const char* text;
    int x, y;
};

inline constexpr MenuItem kMenuItems[4] = {
    {"New Game", 110, 195},
    {"Highscore", 110, 230},
    {"Credits", 110, 265},
    {"Exit", 110, 300},
};
