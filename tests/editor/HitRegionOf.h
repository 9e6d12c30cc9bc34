#pragma once
// The hit region of one control, looked up by what it is and what it sets,
// so that a test presses where the panel draws that control.

#include <cstdint>

#include "editor/HitRegions.h"

inline HitRegion regionOf(ControlKind kind, int32_t target)
{
    for (const HitRegion& region : kHitRegions)
        if (region.kind == kind && region.target == target) return region;
    return {};
}
