// tamarok-host's editor command, run as its own process: the picture it saves
// is a PNG of the whole panel in the appearance asked for, and every mistake
// ends in one line, a non-zero exit and no file.

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <string>
#include <vector>

#include "tests/tools/ToolProcess.h"

namespace {

ToolRun runEditorCommand(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), { "editor", pluginPath() });
    return runTool(arguments);
}

struct Png {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(UINT x, UINT y) const { return pixels[y * width + x]; }
};

// Read back through GDI+'s own decoder.
Png readPng(const std::wstring& path)
{
    Png png;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return png;
    {
        Gdiplus::Bitmap bitmap(path.c_str());
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            png.width = bitmap.GetWidth();
            png.height = bitmap.GetHeight();
            for (UINT y = 0; y < png.height; ++y) {
                for (UINT x = 0; x < png.width; ++x) {
                    Gdiplus::Color colour;
                    bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &colour);
                    png.pixels.push_back(colour.GetValue() & 0xFFFFFFu);
                }
            }
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return png;
}

}  // namespace

TEST(EditorCommand, SavesThePanelInTheAppearanceAskedFor)
{
    DeleteFileA("editor-original.png");
    DeleteFileA("editor-silver.png");
    const ToolRun original = runEditorCommand({ "--appearance", "0", "--png", "editor-original.png" });
    ASSERT_EQ(original.exitCode, 0u) << original.err;
    const ToolRun silver = runEditorCommand({ "--appearance", "2", "--png", "editor-silver.png", "--wait", "0" });
    ASSERT_EQ(silver.exitCode, 0u) << silver.err;

    const Png a = readPng(L"editor-original.png");
    const Png b = readPng(L"editor-silver.png");
    ASSERT_EQ(a.width, 900u);
    ASSERT_EQ(a.height, 560u);
    ASSERT_EQ(b.width, 900u);
    ASSERT_EQ(b.height, 560u);
    // Inside the header plate, clear of its text: dark in ORIGINAL, light in SILVER.
    const auto brightness = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); };
    EXPECT_LT(brightness(a.at(380, 45)), 3u * 128u);
    EXPECT_GT(brightness(b.at(380, 45)), 3u * 128u);
}

TEST(EditorCommand, MistakesEndInOneLineAndNoFile)
{
    struct Case { std::vector<std::string> arguments; DWORD exitCode; const char* message; };
    const Case cases[] = {
        { {}, 2u, "tamarok-host editor: no picture file named (--png FILE) (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--appearance", "3" }, 2u,
          "tamarok-host editor: --appearance takes 0, 1 or 2, not 3 (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--wait", "soon" }, 2u,
          "tamarok-host editor: --wait takes milliseconds from 0 to 60000, not soon (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--program", "Nothing" }, 1u, nullptr },
        { { "--png", "no-such-folder\\editor-never.png" }, 1u,
          "tamarok-host editor: no-such-folder\\editor-never.png: cannot write\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.size() << " arguments, exit " << c.exitCode);
        const ToolRun run = runEditorCommand(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.message) {
            EXPECT_EQ(run.err, c.message);
        } else {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
        EXPECT_FALSE(exists("editor-never.png"));
    }
}
