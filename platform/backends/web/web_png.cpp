// PNG files in the WebAssembly build: the JavaScript engine's zlib compresses (node's own; the
// build links no libpng), and the file is written through the C library like any other.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/png_image.h"
#include "platform/shown.h"

namespace {

// Fills `out` with the PNG of an RGB image; returns its size, or -1 when it does not fit.
// clang-format off
EM_JS(int, encode_png, (const void* rgb, int width, int height, void* out, int capacity), {
    const zlib = require("zlib");
    const raw = Buffer.alloc((width * 3 + 1) * height);
    const pixels = HEAPU32.subarray(rgb >> 2, (rgb >> 2) + width * height);
    let o = 0;
    for (let i = 0; i < pixels.length; ++i) {
        if (i % width === 0) raw[o++] = 0;  // filter type None
        const c = pixels[i];
        raw[o++] = (c >> 16) & 255;
        raw[o++] = (c >> 8) & 255;
        raw[o++] = c & 255;
    }
    const table = [];
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        table.push(c >>> 0);
    }
    const crc = (bytes) => {
        let c = 0xFFFFFFFF;
        for (const b of bytes) c = table[(c ^ b) & 255] ^ (c >>> 8);
        return (c ^ 0xFFFFFFFF) >>> 0;
    };
    const chunk = (type, data) => {
        const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
        const head = Buffer.alloc(4);
        head.writeUInt32BE(data.length);
        const tail = Buffer.alloc(4);
        tail.writeUInt32BE(crc(body));
        return Buffer.concat([head, body, tail]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB, deflate, no interlace
    const png = Buffer.concat([
        Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
        chunk("IDAT", zlib.deflateSync(raw)), chunk("IEND", Buffer.alloc(0))
    ]);
    if (png.length > capacity) return -1;
    HEAPU8.set(png, out);
    return png.length;
});
// clang-format on

}  // namespace

bool write_png(const std::string& path, const RgbImage& image, std::string* error) {
    // Deflate never grows data by more than a few bytes per 16 KB block.
    std::vector<unsigned char> png(image.pixels.size() * 4 + 4096);
    const int size =
        encode_png(image.pixels.data(), image.width, image.height, png.data(), int(png.size()));
    if (size < 0) {
        *error = "cannot write " + shown::name(path) + ": PNG encoding failed";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, std::size_t(size), f) == std::size_t(size);
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        *error = "cannot write " + shown::name(path) + ": " + std::strerror(errno);
        // What a failed shot wrote is removed: the plain file it made, never a device or link.
        struct stat named {};
        if (f && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
            ::unlink(path.c_str());
        }
    }
    return ok;
}
