// Screenshots as PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Frame;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The frame as it shows now (colour 0 as the background colour), 640x480 RGB.
bool write_png(const std::string& path, const Frame& frame, std::string* error);
bool write_png(const std::string& path, const RgbImage& image, std::string* error);
std::optional<RgbImage> read_png(const std::string& path, std::string* error);
RgbImage snapshot(const Frame& frame);
