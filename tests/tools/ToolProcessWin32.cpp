#include "tests/tools/ToolProcess.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

namespace {

std::string quoted(const std::string& text)
{
    std::string result(1, '"');
    result += text;
    result += '"';
    return result;
}

}  // namespace

// Under a multi-configuration generator the working folder is this folder's
// parent, so the path comes from the program itself.
std::string binFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

ToolRun runTool(const std::vector<std::string>& arguments)
{
    const std::string runFiles = nextRunFiles();
    const std::string outPath = runFiles + "stdout.txt", errPath = runFiles + "stderr.txt";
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
        DWORD exitCode = 0xFFFFFFFF;
        GetExitCodeProcess(process.hProcess, &exitCode);
        run.exitCode = exitCode;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "could not start " << hostProgram();
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = readToolText(outPath);
    run.err = readToolText(errPath);
    return run;
}
