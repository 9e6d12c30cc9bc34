#pragma once
// PNG pictures read back through a decoder the platform already has (GDI+ on
// Windows, Cairo on Linux), so the tests can check pixels of what the tool saved.

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// An empty picture when the file cannot be read as a PNG.
PngPicture readPng(const std::string& path);
