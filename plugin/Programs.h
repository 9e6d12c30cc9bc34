#pragma once
// The five factory programs. The host's program requests, the editor's preset
// row and the panel's lit preset all read them from here.

#include <cstdint>
#include <iterator>

#include "plugin/Parameters.h"

constexpr int32_t kProgramCount = 5;

inline constexpr const char* kProgramNames[] = { "Sweep", "Pedal", "Fast", "Rise", "Fall" };

inline constexpr ParameterVector kFactoryPrograms[] = {
    // Rate  Centre Depth Blend Reson  Input               Output Bypass Wave Mode Range
    { 0.62, 0.5,   0.4,  0.65, 0.27,  0.6666666666666666, 0.8,   0,     0,   1,   0 },  // Sweep: the defaults
    { 0.62, 0.5,   0.4,  1.0,  0.27,  0.6666666666666666, 0.8,   0,     0,   0,   0 },  // Pedal: all filtered, manual
    { 0.4,  0.5,   0.2,  0.65, 0.27,  0.6666666666666666, 0.8,   0,     0,   1,   1 },  // Fast: ten times the rate
    { 0.62, 0.5,   0.4,  0.9,  0.27,  0.6666666666666666, 0.8,   0,     0.5, 1,   0 },  // Rise: rising saw
    { 0.62, 0.5,   0.6,  0.65, 0.7,   0.6666666666666666, 0.8,   0,     1,   1,   0 },  // Fall: falling saw, deep
};
static_assert(std::size(kProgramNames) == kProgramCount);
static_assert(std::size(kFactoryPrograms) == kProgramCount);

inline bool isProgramIndex(int32_t index)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kProgramCount);
}
