#include "editor/HitRegions.h"

ControlHit hitTest(int32_t x, int32_t y)
{
    for (const HitRegion& r : kHitRegions) {
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return { r.kind, r.target };
    }
    return {};
}
