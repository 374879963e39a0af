// Build-time tool: writes the program's icon at the sizes the desktop wants, for installing.
// usage: bloxen_icongen SIZE OUT.png
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/icon.h"
#include "platform/png_image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bloxen_icongen SIZE OUT.png\n", stderr);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    std::string error;
    if (!write_png(argv[2], draw_icon(size), &error)) {
        std::fprintf(stderr, "bloxen_icongen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
