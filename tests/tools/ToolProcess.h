#pragma once
// tamarok-host.exe run as its own process, as a user runs it: the tool and the
// DLL sit beside the test program, and what the tool prints lands in files.

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The folder this test program runs from, where the build puts the DLL and
// the tool too (under a multi-configuration generator the working folder is
// its parent).
inline std::string binFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

inline std::string hostProgram()
{
    return binFolder() + "tamarok-host.exe";
}

inline std::string quoted(const std::string& text)
{
    std::string result(1, '"');
    result += text;
    result += '"';
    return result;
}

inline std::string pluginPath()
{
    return binFolder() + "Tamarok84.dll";
}

struct ToolRun {
    DWORD exitCode = 0xFFFFFFFF;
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
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each test works in a folder of its own, so ctest may run them side by side.
inline std::string workFolder()
{
    const std::string folder = std::string("tool-test-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

// The tool's output goes to files rather than pipes: nothing to drain while
// it runs.
inline ToolRun runTool(const std::vector<std::string>& arguments)
{
    const std::string folder = workFolder();
    const std::string outPath = folder + "stdout.txt", errPath = folder + "stderr.txt";
    SECURITY_ATTRIBUTES inheritable{ sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string commandLine = quoted(hostProgram());
    for (const std::string& word : arguments) {
        commandLine += ' ';
        commandLine += word.find(' ') == std::string::npos ? word : quoted(word);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    ToolRun run;
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "could not start tamarok-host.exe";
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = readToolText(outPath);
    run.err = readToolText(errPath);
    return run;
}
