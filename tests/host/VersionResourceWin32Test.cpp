// The DLL's version resource as Explorer and hosts read it: through the
// system's version API, from the file next to the test.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/ProductVersion.h"

namespace {

const wchar_t kPluginFile[] = L"Tamarok84.dll";

std::wstring stringValue(const std::vector<unsigned char>& info, const wchar_t* name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"(none)";
    return std::wstring(static_cast<const wchar_t*>(value));
}

}  // namespace

TEST(VersionResource, NamesTheProductItsMakerAndItsVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kPluginFile, &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(kPluginFile, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(TAMAROK_VERSION_MINOR, TAMAROK_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, TAMAROK_VERSION_PATCH)));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    struct Case { const wchar_t* name; std::wstring expected; };
    const Case cases[] = {
        { L"ProductName", L"Tamarok84" },
        { L"CompanyName", L"Tamarok84 DSP" },
        { L"FileVersion", L"1.0.0" },
        { L"ProductVersion", L"1.0.0" },
        { L"OriginalFilename", L"Tamarok84.dll" },
        { L"FileDescription", L"Tamarok84 VST2 audio effect: LFO-swept resonant band-pass filter" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_TRUE(stringValue(info, c.name) == c.expected);
    }
}
