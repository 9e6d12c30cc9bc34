// A line along a dial's radius, drawn with the platform's own line.

#include "panel/Canvas.h"
#include "panel/WidgetGeometry.h"

void Canvas::drawDialLine(float x0, float y0, double angleDegrees, double r1, double r2, uint32_t colour,
                          float penWidth)
{
    const PanelPoint inner = dialPoint(x0, y0, angleDegrees, r1);
    const PanelPoint outer = dialPoint(x0, y0, angleDegrees, r2);
    drawLine(static_cast<float>(inner.x), static_cast<float>(inner.y), static_cast<float>(outer.x),
             static_cast<float>(outer.y), colour, penWidth);
}
