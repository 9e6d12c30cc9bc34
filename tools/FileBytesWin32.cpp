#include "tools/FileBytes.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

std::string lastSystemErrorText()
{
    const DWORD code = GetLastError();
    char buffer[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1")) text.replace(at, 2, "the file");
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const std::string reason = lastSystemErrorText();
        error = path + ": cannot open (" + reason + ")";
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) != 0;
    if (ok && static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        error = path + ": too large (" + std::to_string(size.QuadPart) + " bytes)";
        return false;
    }
    std::vector<unsigned char> content(ok ? static_cast<size_t>(size.QuadPart) : 0);
    DWORD got = 0;
    if (ok && !content.empty())
        ok = ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr) != 0 &&
             got == content.size();
    if (!ok) error = path + ": read failed (" + lastSystemErrorText() + ")";
    CloseHandle(file);
    if (ok) bytes = std::move(content);
    return ok;
}

bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const std::string reason = lastSystemErrorText();
        error = path + ": cannot create (" + reason + ")";
        return false;
    }
    DWORD written = 0;
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
               written == bytes.size());
    if (!ok) error = path + ": write failed (" + lastSystemErrorText() + ")";
    ok = CloseHandle(file) != 0 && ok;
    if (!ok) {
        if (error.empty()) error = path + ": write failed (" + lastSystemErrorText() + ")";
        DeleteFileA(path.c_str());
    }
    return ok;
}

void deleteFile(const std::string& path)
{
    DeleteFileA(path.c_str());
}
