#include "panel/PanelPainter.h"

#include <new>

#include "panel/AppearancePalette.h"
#include "panel/PanelDrawing.h"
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

    // Whatever layer is missing, the paint draws itself.
    const auto drawOn = [&](Canvas& canvas) {
        if (switches != nullptr) {
            canvas.copyFrom(switches, kPanelWidth, kPanelHeight);
            drawPanel(canvas, appearance, values, displayPosition, kValueLayer);
        } else if (base != nullptr) {
            canvas.copyFrom(base, kPanelWidth, kPanelHeight);
            drawPanel(canvas, appearance, values, displayPosition, kSwitchLayer | kValueLayer);
        } else {
            if (texture != nullptr) canvas.drawImage(texture, 0.0f, 0.0f, kPanelWidth, kPanelHeight);
            drawPanel(canvas, appearance, values, displayPosition, kAllLayers);
        }
    };

    // The platform draws on an image of its own much faster than on a
    // window's target, so the panel is put together on the frame and copied
    // to the target in one go.
    if (frame != nullptr) {
        Canvas canvas(frame);
        drawOn(canvas);
        canvas.copyTo(target, kPanelWidth, kPanelHeight);
    } else {
        Canvas canvas(target);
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
    base = makeLayerImage();
    if (base == nullptr) return;
    Canvas canvas(base);
    if (texture != nullptr) canvas.drawImage(texture, 0.0f, 0.0f, kPanelWidth, kPanelHeight);
    drawPanel(canvas, appearance, nullptr, 0.0, kBaseLayer);
}

void PanelPainter::ensureSwitches(int32_t appearance, const double* values)
{
    if (base == nullptr) return;
    const PanelSwitches wanted = panelSwitches(values);
    if (switches != nullptr && switchState == wanted) return;
    if (switches == nullptr) switches = makeLayerImage();
    if (switches == nullptr) return;
    Canvas canvas(switches);
    canvas.copyFrom(base, kPanelWidth, kPanelHeight);
    drawPanel(canvas, appearance, values, 0.0, kSwitchLayer);
    switchState = wanted;
}

void PanelPainter::ensureFrame()
{
    if (frame == nullptr) frame = makeLayerImage();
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
