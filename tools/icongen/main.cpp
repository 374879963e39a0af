// Build-time tool: writes the program's icon at the sizes the desktop wants, for installing,
// the scalable one, and the Windows icon file the Windows program carries as its resource.
// usage: bloxen_icongen SIZE OUT.png [maskable]
//        bloxen_icongen OUT.ico SIZE...
//        bloxen_icongen OUT.svg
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

// A picture as an icon's bitmap: the header, the colours bottom row first as blue, green,
// red, alpha, and the mask (all opaque), its rows padded to four bytes.
std::string icon_bitmap(const RgbImage& image) {
    std::string out;
    const int side = image.width;
    put32(out, 40);
    put32(out, std::uint32_t(side));
    put32(out, std::uint32_t(2 * side));  // the colours and the mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // uncompressed
    for (int i = 0; i < 5; ++i) put32(out, 0);
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) put32(out, image.at(x, y) | 0xFF000000u);
    }
    out.append(std::size_t((side + 31) / 32 * 4) * std::size_t(side), '\0');
    return out;
}

// An icon file: a directory of the sizes, then each picture's bytes. The small pictures are
// bitmaps, the 256-pixel one a PNG, as Windows icons usually are: every reader of icons takes
// those frames alike (one reads a small PNG frame's red for blue).
bool write_ico(const std::string& path, const std::vector<int>& sizes, std::string* error) {
    std::vector<std::string> pictures;
    for (const int size : sizes) {
        if (size < 256) {
            pictures.push_back(icon_bitmap(draw_icon(size)));
            continue;
        }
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
    const bool svg = first.size() > 4 && first.ends_with(".svg");
    const bool maskable = !ico && !svg && argc == 4 && std::string(argv[3]) == "maskable";
    if ((!ico && !svg && argc != 3 && !maskable) || (ico && argc < 3) || (svg && argc != 2)) {
        std::fputs(
            "usage: bloxen_icongen SIZE OUT.png [maskable]\n       bloxen_icongen OUT.ico SIZE...\n"
            "       bloxen_icongen OUT.svg\n",
            stderr);
        return 2;
    }
    std::string error;
    bool ok = false;
    if (svg) {
        std::ofstream out(first, std::ios::binary);
        ok = bool(out << icon_svg()) && bool(out.flush());
        if (!ok) error = "cannot write " + first;
    } else if (ico) {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
        ok = write_ico(first, sizes, &error);
    } else {
        ok = write_png(argv[2], draw_icon(std::atoi(argv[1]), maskable), &error);
    }
    if (!ok) {
        std::fprintf(stderr, "bloxen_icongen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
