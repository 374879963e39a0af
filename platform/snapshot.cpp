// A screenshot of the frame as it shows now; the PNG encoder is the build's own (libpng on
// the desktop, the JavaScript engine's in the WebAssembly build).
#include "platform/frame.h"
#include "platform/png_image.h"

RgbImage snapshot(const Frame& frame) {
    RgbImage image{kScreenWidth, kScreenHeight, {}};
    image.pixels.resize(std::size_t(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            image.pixels[std::size_t(y) * kScreenWidth + x] = frame.rgb(x, y);
        }
    }
    return image;
}

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
    return write_png(path, snapshot(frame), error);
}
