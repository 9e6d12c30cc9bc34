#pragma once
// Draws the whole 900 x 560 panel from a snapshot of the instance, at a
// display scale: scaledPanelWidth x scaledPanelHeight device pixels
// (panel/PanelScale.h).
//
// Between paints the painter keeps the background texture of the last
// appearance, at panel resolution, and three bitmaps of the panel at the
// scale made from it: the base (the texture with everything the appearance
// alone decides drawn over it), the switches (the base with the lit preset,
// the selector plates and the bypass switch), and the frame each paint is
// put together on before it goes to the window. A paint copies the switches
// into the frame and draws only what the continuous values decide; the
// layers are rebuilt when what they show changes. The result is the same as drawing the whole panel in
// painting order every time (see panel/PanelDrawing.h).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel/Canvas.h"
#include "panel/PanelLayout.h"

struct PanelPainter {
    double scale = 1.0;  // device pixels per panel pixel, 1 to 3; changed through setScale
    int32_t textureAppearance = -1;  // appearance the texture was built for; -1: none yet
    std::vector<uint32_t> texturePixels;  // 900 x 560 ARGB words once built
    CanvasImage* texture = nullptr;   // owning; draws straight from texturePixels
    CanvasImage* base = nullptr;      // owning; texture and base layer for textureAppearance, or null
    CanvasImage* switches = nullptr;  // owning; base and switch layer showing switchState, or null
    PanelSwitches switchState;        // what switches shows
    CanvasImage* frame = nullptr;     // owning; where a paint is put together, or null

    // values: the 11 normalized parameters in index order. Covers the
    // target's top left scaledPanelWidth(scale) x scaledPanelHeight(scale)
    // pixels.
    void paint(CanvasTarget target, int32_t appearance, const double* values, double displayPosition);
    void ensureTexture(int32_t appearance);

    // Paints at the scale, kept within 1 to 3 (panelScaleWithinLimits), from
    // the next paint on. A new scale lets the layers and the frame go, to be
    // made again at its size; the texture stays.
    void setScale(double requestedScale);

    // The pixel memory the painter holds now, in bytes: the texture's words
    // and the layers and frame at the scale.
    size_t pixelMemoryBytes() const;

    // Teardown in the order GDI+ needs: every image goes while GDI+ still
    // runs, the pixel memory after it has shut down.
    void disposeTexture();
    void releasePixels();

    // The layers under a paint; each leaves its bitmap null when it cannot
    // be made, and the paint then draws more itself.
    void ensureBase(int32_t appearance);
    void ensureSwitches(int32_t appearance, const double* values);
    void ensureFrame();
    void disposeLayers();
};
