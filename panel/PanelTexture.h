#pragma once
// The procedural background of the panel: a face with a soft highlight, a
// darkening towards the bottom and fine noise, a 25-pixel strip at each side,
// and darkened bands along the top and bottom edges. One 0xAARRGGBB word per
// pixel, row after row from the top, so GDI+ can draw straight from it.

#include <cstddef>
#include <cstdint>

constexpr int32_t kPanelWidth = 900;
constexpr int32_t kPanelHeight = 560;
constexpr size_t kTexturePixelCount = size_t{ kPanelWidth } * kPanelHeight;  // 504,000
constexpr int32_t kTextureStrideBytes = kPanelWidth * 4;

// Every build starts the noise generator here, so an appearance always gives
// the same pixels.
constexpr uint32_t kTextureSeed = 12947;

// One step of the noise generator (a linear congruential generator, modulo
// 2 to the 32nd through unsigned wrap-around).
constexpr uint32_t advanceNoise(uint32_t s)
{
    return 1664525u * s + 1013904223u;
}

// Fills kTexturePixelCount words for appearance 0, 1 or 2.
void buildPanelTexture(int32_t appearance, uint32_t* pixels);
