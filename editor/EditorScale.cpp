#include "editor/EditorScale.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorWindow.h"

namespace {

bool hasSaid(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

}  // namespace

double effectiveScale(const EditorScaleSources& sources)
{
    const double user = sources.user.load();
    const double host = sources.host.load();
    const double display = sources.display.load();
    const double scale = hasSaid(user) ? user : hasSaid(host) ? host : hasSaid(display) ? display : 1.0;
    return std::clamp(scale, kSmallestScale, kLargestScale);
}

double scaleFromDpi(double dpi)
{
    return dpi / kUnscaledDpi;
}

EditorSize editorSizeAt(double scale)
{
    return { static_cast<int32_t>(std::lround(kEditorWidth * scale)),
             static_cast<int32_t>(std::lround(kEditorHeight * scale)) };
}

int32_t panelCoordinate(int32_t windowPixel, double scale)
{
    // At 100% the pixel itself; a pixel is wholly inside one panel pixel at
    // any scale at or above 1, so flooring never lands between controls.
    return static_cast<int32_t>(std::floor(windowPixel / scale));
}
