#include "panel/PanelPainter.h"

#include <new>

#include "panel/AppearancePalette.h"
#include "panel/PanelDrawing.h"
#include "panel/PanelScale.h"
#include "panel/PanelTexture.h"

void PanelPainter::paint(CanvasTarget target, int32_t appearance, const double* values, double displayPosition)
{
    // Only 0 to 2 reach the painter; anything else is drawn as the first
    // appearance rather than read past the tables.
    if (appearance < 0 || appearance >= kAppearanceCount) appearance = kAppearanceOriginal;
    ensureTexture(appearance);
    ensureBase(appearance);
    ensureSwitches(appearance, values);
    ensureFrame();
    const int32_t width = scaledPanelWidth(scale);
    const int32_t height = scaledPanelHeight(scale);

    // Whatever layer is missing, the paint draws itself.
    const auto drawOn = [&](Canvas& canvas) {
        if (switches != nullptr) {
            canvas.copyFrom(switches, width, height);
            drawPanel(canvas, appearance, values, displayPosition, kValueLayer);
        } else if (base != nullptr) {
            canvas.copyFrom(base, width, height);
            drawPanel(canvas, appearance, values, displayPosition, kSwitchLayer | kValueLayer);
        } else {
            if (texture != nullptr) canvas.drawTexture(texture);
            drawPanel(canvas, appearance, values, displayPosition, kAllLayers);
        }
    };

    // The platform draws on an image of its own much faster than on a
    // window's target, so the panel is put together on the frame and copied
    // to the target in one go.
    if (frame != nullptr) {
        Canvas canvas(frame, scale);
        drawOn(canvas);
        canvas.copyTo(target, width, height);
    } else {
        Canvas canvas(target, scale);
        drawOn(canvas);
    }
}

void PanelPainter::ensureTexture(int32_t appearance)
{
    if (textureAppearance == appearance) return;

    // The image draws from the buffer, so it goes before the buffer changes,
    // and the layers drawn from the old texture go with it.
    disposeLayers();
    disposeImage(texture);
    texture = nullptr;
    textureAppearance = -1;
    try {
        texturePixels.resize(kTexturePixelCount);
    } catch (const std::bad_alloc&) {
        // Painted without a background this time; the next paint tries again.
        return;
    }
    buildPanelTexture(appearance, texturePixels.data());
    texture = makeTextureImage(texturePixels.data());
    textureAppearance = appearance;
}

void PanelPainter::ensureBase(int32_t appearance)
{
    if (base != nullptr) return;
    base = makeLayerImage(scaledPanelWidth(scale), scaledPanelHeight(scale));
    if (base == nullptr) return;
    Canvas canvas(base, scale);
    if (texture != nullptr) canvas.drawTexture(texture);
    drawPanel(canvas, appearance, nullptr, 0.0, kBaseLayer);
}

void PanelPainter::ensureSwitches(int32_t appearance, const double* values)
{
    if (base == nullptr) return;
    const PanelSwitches wanted = panelSwitches(values);
    if (switches != nullptr && switchState == wanted) return;
    const int32_t width = scaledPanelWidth(scale);
    const int32_t height = scaledPanelHeight(scale);
    if (switches == nullptr) switches = makeLayerImage(width, height);
    if (switches == nullptr) return;
    Canvas canvas(switches, scale);
    canvas.copyFrom(base, width, height);
    drawPanel(canvas, appearance, values, 0.0, kSwitchLayer);
    switchState = wanted;
}

void PanelPainter::ensureFrame()
{
    if (frame == nullptr) frame = makeLayerImage(scaledPanelWidth(scale), scaledPanelHeight(scale));
}

void PanelPainter::setScale(double requestedScale)
{
    const double s = panelScaleWithinLimits(requestedScale);
    if (s == scale) return;
    disposeLayers();
    disposeImage(frame);
    frame = nullptr;
    scale = s;
}

size_t PanelPainter::pixelMemoryBytes() const
{
    // Layers and frame are 4 bytes a pixel on every platform, rows unpadded.
    const size_t layerBytes = size_t{ 4 } * size_t(scaledPanelWidth(scale)) * size_t(scaledPanelHeight(scale));
    const size_t layers = size_t{ base != nullptr } + size_t{ switches != nullptr } + size_t{ frame != nullptr };
    return texturePixels.capacity() * sizeof(uint32_t) + layers * layerBytes;
}

void PanelPainter::disposeLayers()
{
    disposeImage(switches);
    switches = nullptr;
    disposeImage(base);
    base = nullptr;
}

void PanelPainter::disposeTexture()
{
    disposeLayers();
    disposeImage(frame);
    frame = nullptr;
    disposeImage(texture);
    texture = nullptr;
    textureAppearance = -1;
}

void PanelPainter::releasePixels()
{
    // The texture draws from this memory: it must be gone first.
    if (texture != nullptr) return;
    std::vector<uint32_t>().swap(texturePixels);
}
