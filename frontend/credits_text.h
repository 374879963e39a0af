// The roles and name lines of the credits screen, shared with its tests.
#pragma once

#include <iterator>

struct CreditsRole {
    const char* heading;
    int x, y;                  // the heading's top-left corner
    int name_x, first_name_y;  // name lines go 20 pixels apart from here
    int count;                 // name lines
    const char* const* names;
};

// Who held each role on the original team is not on record, and no name is made up: the
// first line of a role credits the team as a whole and the role's further places stay empty.
inline constexpr const char* kTeam = "The BLOXEN X team";
inline constexpr const char* kEmpty = "";

inline constexpr const char* kLeadProgrammers[] = {kTeam, kEmpty};
inline constexpr const char* kGraphics[] = {kTeam};
inline constexpr const char* kDocumentation[] = {kTeam};
inline constexpr const char* kProjectLeads[] = {kTeam, kEmpty, kEmpty, kEmpty};
inline constexpr const char* kDevelopers[] = {kTeam,  kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                              kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};

// Code page 437: the \x84 is the a with two dots.
inline constexpr CreditsRole kCreditsRoles[] = {
    {"Hauptprogrammierer", 60, 130, 80, 150, int(std::size(kLeadProgrammers)), kLeadProgrammers},
    {"Grafikdesign", 60, 200, 80, 220, int(std::size(kGraphics)), kGraphics},
    {"Doku & Pr\x84sentation", 60, 250, 80, 270, int(std::size(kDocumentation)), kDocumentation},
    {"Projektleiter", 60, 300, 80, 320, int(std::size(kProjectLeads)), kProjectLeads},
    {"Entwickler", 330, 140, 350, 170, int(std::size(kDevelopers)), kDevelopers},
};
