/*
 * Parses the shared pad table into cases, one per line, skipping blank lines and those starting
 * with #.
 */
#include "support/pad_cases.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace fixtures {

std::vector<PadCase> pad_cases() {
    std::istringstream text(read_file(std::string(BLOXEN_TEST_DIR) + "/fixtures/pad_cases.txt"));
    std::vector<PadCase> cases;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PadCase c;
        int scan = 0, chr = 0;
        fields >> c.control >> c.standard >> c.code;
        // A dash means no key: the code is emptied and the word stays 0.
        if (c.code == "-") {
            c.code.clear();
        } else if (fields >> scan >> chr) {
            c.word = keyboard::word(scan, chr);
        }
        // A code without two readable numbers keeps word 0 and fails here, though its case is
        // still returned.
        EXPECT_TRUE(!fields.bad() && c.standard >= 0 && (c.code.empty() || c.word))
            << "pad_cases.txt: " << line;
        cases.push_back(c);
    }
    EXPECT_FALSE(cases.empty());
    return cases;
}

}  // namespace fixtures
