// The paint tests' pictures on Windows: paints into a 32-bit memory bitmap
// under GDI+ and GDI, with GDI+ running for the whole test program as the
// editor runs it for its window.

#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cstring>
#include <string>

#include "panel/Canvas.h"
#include "panel/PanelDrawing.h"
#include "tests/panel/PanelPicture.h"

namespace {

class GdiplusSession : public testing::Environment {
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }

private:
    ULONG_PTR token = 0;
};
const testing::Environment* const kGdiplusSession = testing::AddGlobalTestEnvironment(new GdiplusSession);

// A 32-bit memory bitmap of the panel's size at a scale, selected into its
// own device context.
struct MemoryBitmap {
    int32_t width, height;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    explicit MemoryBitmap(double scale) : width(scaledPanelWidth(scale)), height(scaledPanelHeight(scale))
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr) old = SelectObject(dc, bitmap);
    }
    ~MemoryBitmap()
    {
        if (old != nullptr) SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    Picture picture() const
    {
        Picture p;
        p.width = width;
        p.height = height;
        if (bits == nullptr) {
            ADD_FAILURE() << "no memory bitmap";
            p.pixels.assign(size_t(width) * height, 0);
            return p;
        }
        GdiFlush();
        const uint32_t* words = static_cast<const uint32_t*>(bits);
        p.pixels.assign(words, words + size_t(width) * height);
        return p;
    }
};

}  // namespace

Picture paintPanel(PanelPainter& painter, int32_t appearance, const ParameterVector& values, double position)
{
    MemoryBitmap target(painter.scale);
    painter.paint(CanvasTarget{ target.dc }, appearance, values.data(), position);
    return target.picture();
}

Picture paintInOnePass(int32_t appearance, const ParameterVector& values, double position, double scale)
{
    TestPainter t;
    t.painter.ensureTexture(appearance);
    MemoryBitmap target(scale);
    CanvasImage* surface = makeLayerImage(target.width, target.height);
    if (surface != nullptr) {
        Canvas canvas(surface, scale);
        canvas.drawTexture(t.painter.texture);
        drawPanel(canvas, appearance, values.data(), position, kAllLayers);
        canvas.copyTo(CanvasTarget{ target.dc }, target.width, target.height);
    }
    disposeImage(surface);
    return target.picture();
}

bool savePng(const Picture& picture, const char* path)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
    const Gdiplus::ImageCodecInfo* png = nullptr;
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") png = &encoders[i];
    }
    if (png == nullptr) return false;
    const std::wstring widePath(path, path + std::strlen(path));
    // The DIB's fourth byte is not alpha: save the picture as opaque RGB.
    std::vector<uint32_t> opaque(picture.pixels);
    Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(opaque.data()));
    return bitmap.Save(widePath.c_str(), &png->Clsid, nullptr) == Gdiplus::Ok;
}

Picture loadPng(const char* path)
{
    Picture picture;
    const std::wstring widePath(path, path + std::strlen(path));
    Gdiplus::Bitmap bitmap(widePath.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetWidth() != UINT(kPanelWidth) ||
        bitmap.GetHeight() != UINT(kPanelHeight)) {
        return picture;
    }
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, kPanelWidth, kPanelHeight);
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return picture;
    picture.pixels.resize(kTexturePixelCount);
    for (int32_t y = 0; y < kPanelHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (int32_t x = 0; x < kPanelWidth; ++x) picture.pixels[size_t{ kPanelWidth } * y + x] = row[x] & 0x00FFFFFFu;
    }
    bitmap.UnlockBits(&data);
    return picture;
}

TextExtent measureText(const char* text, int32_t size, bool bold, const char* face)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontA(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, face);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return { extent.cx, extent.cy };
}
