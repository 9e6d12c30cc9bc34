#pragma once
// Where a press acts on the panel: fixed rectangles in client pixels of the
// 900 x 560 editor, one per control or control segment, over the controls the
// panel paints. The painted buttons are narrower than their segments, so a
// press in the gap after a button still counts for it.

#include <cstdint>
#include <iterator>

#include "plugin/Parameters.h"

enum class ControlKind : int32_t {
    None,
    Appearance,  // target: the appearance, 0 to 2
    Preset,      // target: the factory program, 0 to 4
    Knob,        // target: the parameter, kRate to kOutput
    Selector,    // target: kMode, kWaveform or kRange
    Bypass,      // target: kBypass
};

struct HitRegion {
    ControlKind kind;
    int32_t target;
    int32_t left, top, right, bottom;  // client pixels, all four inclusive
};

inline constexpr HitRegion kHitRegions[] = {
    // kind                    target      left  top  right bottom
    { ControlKind::Appearance, 0,          600,  44,  687,  74 },  // "ORIGINAL"
    { ControlKind::Appearance, 1,          688,  44,  775,  74 },  // "VINTAGE"
    { ControlKind::Appearance, 2,          776,  44,  863,  74 },  // "SILVER"
    { ControlKind::Preset,     0,           40, 128,  203, 157 },  // "Sweep"
    { ControlKind::Preset,     1,          204, 128,  367, 157 },  // "Pedal"
    { ControlKind::Preset,     2,          368, 128,  531, 157 },  // "Fast"
    { ControlKind::Preset,     3,          532, 128,  695, 157 },  // "Rise"
    { ControlKind::Preset,     4,          696, 128,  859, 157 },  // "Fall"
    { ControlKind::Knob,       kRate,       40, 203,  143, 369 },
    { ControlKind::Knob,       kCentre,    156, 203,  259, 369 },
    { ControlKind::Knob,       kDepth,     272, 203,  375, 369 },
    { ControlKind::Knob,       kBlend,     388, 203,  491, 369 },
    { ControlKind::Knob,       kResonance, 504, 203,  607, 369 },
    { ControlKind::Knob,       kInput,     620, 203,  723, 369 },
    { ControlKind::Knob,       kOutput,    736, 203,  839, 369 },
    { ControlKind::Selector,   kMode,       40, 399,  189, 428 },  // "CONTROL MODE"
    { ControlKind::Selector,   kWaveform,  212, 399,  391, 428 },
    { ControlKind::Selector,   kRange,     412, 399,  519, 428 },  // "RATE RANGE"
    { ControlKind::Bypass,     kBypass,    706, 396,  851, 433 },
};

constexpr bool regionsOverlap(const HitRegion& a, const HitRegion& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// With no two regions overlapping, a point lies in at most one, and the order
// of the table never decides what a press hits.
constexpr bool noRegionsOverlap()
{
    for (size_t i = 0; i < std::size(kHitRegions); ++i)
        for (size_t j = i + 1; j < std::size(kHitRegions); ++j)
            if (regionsOverlap(kHitRegions[i], kHitRegions[j])) return false;
    return true;
}
static_assert(noRegionsOverlap());

struct ControlHit {
    ControlKind kind = ControlKind::None;
    int32_t target = -1;
};

// The control under a client point, or ControlKind::None.
ControlHit hitTest(int32_t x, int32_t y);
