// The gamepad's cases that the desktop's and the page's pad tests share
// (fixtures/pad_cases.txt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct PadCase {
    std::string control;   // as key_pad::Button names it
    int standard = -1;     // its button in the browser's standard layout
    std::string code;      // the DOM code of its key; empty for none
    std::uint16_t word{};  // the PC keystroke; 0 for none
};

// Every case of the file; a line it cannot read fails the test that asked.
std::vector<PadCase> pad_cases();

}  // namespace fixtures
