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

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string binFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

struct EditorRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string err;
};

// Runs "tamarok-host editor Tamarok84.dll ARGUMENTS" with its error output
// in a file.
EditorRun runEditorCommand(const std::string& arguments)
{
    const std::string errPath = "editor-command-stderr.txt";
    SECURITY_ATTRIBUTES inheritable{ sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    const std::string folder = binFolder();
    std::string commandLine(1, '"');
    commandLine += folder;
    commandLine += "tamarok-host.exe\" editor \"";
    commandLine += folder;
    commandLine += "Tamarok84.dll\" ";
    commandLine += arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    EditorRun run;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "could not start tamarok-host.exe";
    }
    CloseHandle(err);
    std::ifstream file(errPath, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    run.err.erase(std::remove(run.err.begin(), run.err.end(), '\r'), run.err.end());
    return run;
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

bool exists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(EditorCommand, SavesThePanelInTheAppearanceAskedFor)
{
    DeleteFileA("editor-original.png");
    DeleteFileA("editor-silver.png");
    const EditorRun original = runEditorCommand("--appearance 0 --png editor-original.png");
    ASSERT_EQ(original.exitCode, 0u) << original.err;
    const EditorRun silver = runEditorCommand("--appearance 2 --png editor-silver.png --wait 0");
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
    struct Case { const char* arguments; DWORD exitCode; const char* message; };
    const Case cases[] = {
        { "", 2u, "tamarok-host editor: no picture file named (--png FILE) (see 'tamarok-host help editor')\n" },
        { "--png editor-never.png --appearance 3", 2u,
          "tamarok-host editor: --appearance takes 0, 1 or 2, not 3 (see 'tamarok-host help editor')\n" },
        { "--png editor-never.png --wait soon", 2u,
          "tamarok-host editor: --wait takes milliseconds from 0 to 60000, not soon (see 'tamarok-host help editor')\n" },
        { "--png editor-never.png --program Nothing", 1u, nullptr },
        { "--png no-such-folder\\editor-never.png", 1u,
          "tamarok-host editor: no-such-folder\\editor-never.png: cannot write\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const EditorRun run = runEditorCommand(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.message) {
            EXPECT_EQ(run.err, c.message);
        } else {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
        EXPECT_FALSE(exists("editor-never.png"));
    }
}
