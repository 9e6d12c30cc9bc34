#pragma once
// tamarok-host run as its own process, as a user runs it: the tool and the
// plug-in sit beside the test program, and what the tool prints lands in
// files. Starting the process is the platform's part (ToolProcessWin32.cpp,
// ToolProcessLinux.cpp); the build names the files (TOOLS_TEST_*_FILE).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The folder this test program runs from, where the build puts the plug-in
// and the tool too, with a separator at the end.
std::string binFolder();

inline std::string hostProgram()
{
    return binFolder() + TOOLS_TEST_HOST_FILE;
}

inline std::string pluginPath()
{
    return binFolder() + TOOLS_TEST_PLUGIN_FILE;
}

// A library that loads but has no VSTPluginMain.
inline std::string notAPluginPath()
{
    return binFolder() + TOOLS_TEST_NOT_A_PLUGIN_FILE;
}

// The tool names files back as it was given them, so the tests build paths
// with the platform's own separator.
inline const std::string kPathSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

struct ToolRun {
    uint32_t exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

inline std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The C runtime writes text with CRLF line ends on Windows; compare lines.
inline std::string readToolText(const std::string& path)
{
    std::string text = readText(path);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

inline bool exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

inline void removeFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Each test works in a folder of its own, so ctest may run them side by side.
inline std::string workFolder()
{
    const std::string folder = std::string("tool-test-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code ignored;
    std::filesystem::create_directory(folder, ignored);
    return folder + kPathSeparator;
}

// Where one run's output goes: files in the work folder rather than pipes,
// nothing to drain while it runs. Each run has files of its own: under Wine,
// a process that the first window of a run starts inherits that run's
// handles and keeps its files open.
inline std::string nextRunFiles()
{
    static int runs = 0;
    return workFolder() + "run-" + std::to_string(++runs) + "-";
}

// Runs the tool with `arguments` and waits for it (two minutes at most).
ToolRun runTool(const std::vector<std::string>& arguments);
