#include "panel/PanelPainter.h"

#include <gdiplus.h>

#include <new>

#include "panel/AppearancePalette.h"
#include "panel/Canvas.h"
#include "panel/PanelDrawing.h"
#include "panel/PanelTexture.h"

namespace {

// Bitmaps are made in GDI+'s own memory, which the wrapper's delete gives
// back to it; null when even that memory is not to be had.
Gdiplus::Bitmap* makeTextureBitmap(uint32_t* pixels)
{
    void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
    if (memory == nullptr) return nullptr;
    // GdipCreateBitmapFromScan0 draws from the words themselves, without a copy.
    return ::new (memory) Gdiplus::Bitmap(kPanelWidth, kPanelHeight, kTextureStrideBytes, PixelFormat32bppARGB,
                                          reinterpret_cast<BYTE*>(pixels));
}

// An opaque panel-sized bitmap whose memory GDI+ keeps itself. Text goes onto
// it through the device context GDI+ lends out, which such a bitmap has at
// hand, so drawing text there costs no copy.
Gdiplus::Bitmap* makeLayerBitmap()
{
    void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Bitmap));
    if (memory == nullptr) return nullptr;
    Gdiplus::Bitmap* layer = ::new (memory) Gdiplus::Bitmap(kPanelWidth, kPanelHeight, PixelFormat32bppRGB);
    if (layer->GetLastStatus() != Gdiplus::Ok) {
        delete layer;
        return nullptr;
    }
    return layer;
}

}  // namespace

void PanelPainter::paint(HDC dc, int32_t appearance, const double* values, double displayPosition)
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

    // GDI+ draws on a bitmap of its own much faster than on a device context,
    // so the panel is put together on the frame and copied to dc in one go.
    if (frame != nullptr) {
        Canvas canvas(frame);
        drawOn(canvas);
        canvas.copyTo(dc, kPanelWidth, kPanelHeight);
    } else {
        Canvas canvas(dc);
        drawOn(canvas);
    }
}

void PanelPainter::ensureTexture(int32_t appearance)
{
    if (textureAppearance == appearance) return;

    // The bitmap draws from the buffer, so it goes before the buffer changes,
    // and the layers drawn from the old texture go with it.
    disposeLayers();
    delete texture;
    texture = nullptr;
    textureAppearance = -1;
    try {
        texturePixels.resize(kTexturePixelCount);
    } catch (const std::bad_alloc&) {
        // Painted without a background this time; the next paint tries again.
        return;
    }
    buildPanelTexture(appearance, texturePixels.data());
    texture = makeTextureBitmap(texturePixels.data());
    textureAppearance = appearance;
}

void PanelPainter::ensureBase(int32_t appearance)
{
    if (base != nullptr) return;
    base = makeLayerBitmap();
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
    if (switches == nullptr) switches = makeLayerBitmap();
    if (switches == nullptr) return;
    Canvas canvas(switches);
    canvas.copyFrom(base, kPanelWidth, kPanelHeight);
    drawPanel(canvas, appearance, values, 0.0, kSwitchLayer);
    switchState = wanted;
}

void PanelPainter::ensureFrame()
{
    if (frame == nullptr) frame = makeLayerBitmap();
}

void PanelPainter::disposeLayers()
{
    delete switches;
    switches = nullptr;
    delete base;
    base = nullptr;
}

void PanelPainter::disposeTexture()
{
    disposeLayers();
    delete frame;
    frame = nullptr;
    delete texture;
    texture = nullptr;
    textureAppearance = -1;
}

void PanelPainter::releasePixels()
{
    // The texture draws from this memory: it must be gone first.
    if (texture != nullptr) return;
    std::vector<uint32_t>().swap(texturePixels);
}
