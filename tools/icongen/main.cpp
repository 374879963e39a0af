// Build-time tool: writes the program's icon at the sizes the desktop wants, for installing,
// and the Windows icon file the Windows program carries as its resource.
// usage: bloxen_icongen SIZE OUT.png
//        bloxen_icongen OUT.ico SIZE...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/icon.h"
#include "platform/png_image.h"

namespace {

void put16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An icon file whose pictures are PNGs, as Windows reads them since Vista: a directory of
// the sizes, then each picture's bytes.
bool write_ico(const std::string& path, const std::vector<int>& sizes, std::string* error) {
    std::vector<std::string> pictures;
    for (const int size : sizes) {
        const std::string png = path + "." + std::to_string(size) + ".png";
        if (!write_png(png, draw_icon(size), error)) return false;
        std::ifstream in(png, std::ios::binary);
        pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(png);
    }
    std::string out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, unsigned(sizes.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const unsigned side = sizes[i] >= 256 ? 0 : unsigned(sizes[i]);  // 0 means 256
        out += char(side);
        out += char(side);
        out += char(0);  // no palette
        out += char(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, std::uint32_t(pictures[i].size()));
        put32(out, offset);
        offset += std::uint32_t(pictures[i].size());
    }
    for (const std::string& p : pictures) out += p;
    std::ofstream file(path, std::ios::binary);
    file << out;
    if (!file.flush()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    const bool ico = first.size() > 4 && first.ends_with(".ico");
    if ((!ico && argc != 3) || (ico && argc < 3)) {
        std::fputs("usage: bloxen_icongen SIZE OUT.png\n       bloxen_icongen OUT.ico SIZE...\n",
                   stderr);
        return 2;
    }
    std::string error;
    bool ok = false;
    if (ico) {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
        ok = write_ico(first, sizes, &error);
    } else {
        ok = write_png(argv[2], draw_icon(std::atoi(argv[1])), &error);
    }
    if (!ok) {
        std::fprintf(stderr, "bloxen_icongen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
