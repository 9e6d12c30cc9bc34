#include "tools/PngFile.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include <algorithm>
// MSVC's GDI+ headers use min and max unqualified; without the macros they
// find these.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace {

// The encoder whose MIME type is image/png, among those GDI+ offers.
bool findPngEncoder(CLSID& encoder)
{
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<unsigned char> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && lstrcmpiW(encoders[i].MimeType, L"image/png") == 0) {
            encoder = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

std::wstring widePath(const std::string& path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

}  // namespace

bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
              std::string& error)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        error = path + ": no picture to write";
        return false;
    }
    Gdiplus::GdiplusStartupInput startupInput;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &startupInput, nullptr) != Gdiplus::Ok) {
        error = path + ": cannot write (GDI+ did not start)";
        return false;
    }
    bool written = false;
    {
        // The bitmap reads our pixels in place; it is gone before GDI+ shuts down.
        Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppRGB,
                               reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())));
        CLSID encoder{};
        const std::wstring file = widePath(path);
        if (!findPngEncoder(encoder)) {
            error = path + ": cannot write (no PNG encoder on this system)";
        } else if (file.empty() || bitmap.Save(file.c_str(), &encoder, nullptr) != Gdiplus::Ok) {
            error = path + ": cannot write";
        } else {
            written = true;
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return written;
}
