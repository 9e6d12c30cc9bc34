#pragma once
// Pictures saved as PNG files through an encoder the platform already has:
// GDI+ on Windows, Cairo on Linux, so a screenshot needs no image code of ours.

#include <cstdint>
#include <string>
#include <vector>

// `pixels`: width x height words, top row first, each 0x00RRGGBB (the top
// byte is ignored). On failure `error` is one line naming the file.
bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
              std::string& error);
