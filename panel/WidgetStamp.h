#pragma once
// A widget drawn once at a display scale and stamped wherever the same
// widget stands again. Seven knob bodies or fader handles cost GDI+ under
// Wine several milliseconds each at 200 %, one stamp of one of them well
// under one. A stamp is placed on whole device pixels: where the widgets
// stand a whole number of device pixels apart (the columns at 125, 150, 175
// and 200 %) a stamped one stands exactly where it would be drawn, and
// differs from a drawn one only in how its translucent parts are rounded;
// elsewhere (a fader handle between device pixels) it lands up to half a
// device pixel away. At scale 1 nothing is stamped: the panel at 100 % is
// drawn shape by shape.

#include <cstdint>

#include "panel/Canvas.h"

// Room around a widget's reference point, in panel pixels, that holds
// everything it draws, anti-aliased edges included.
struct StampBox {
    float left, top, right, bottom;  // left and top negative
};

struct WidgetStamp {
    CanvasImage* image = nullptr;  // owning; null: the widget is drawn each time
    double scale = 1.0;
    float x0 = 0.0f, y0 = 0.0f;    // the reference point of the widget drawn on it
    DevicePixel corner{ 0, 0 };    // where its top left pixel lies on the whole panel

    WidgetStamp() = default;
    WidgetStamp(const WidgetStamp&) = delete;
    WidgetStamp& operator=(const WidgetStamp&) = delete;
    ~WidgetStamp() { disposeImage(image); }

    // An empty stamp at scale s for the widget whose reference point is
    // (x, y), for a canvas made with Canvas(image, s, corner) to draw the
    // widget on where it stands; image stays null when it cannot be made.
    void make(double s, float x, float y, const StampBox& box);
    // Where drawStamp puts the stamp for the same widget at (x, y).
    DevicePixel placeFor(float x, float y) const;
};
