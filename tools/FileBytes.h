#pragma once
// Whole files as bytes, for the state chunks a user keeps between runs, and
// the text of the last system error for one-line messages.

#include <string>
#include <vector>

// On failure `error` is one line naming the file and the reason.
bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error);
bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);
// Removes a file this run wrote, when a later step fails; quietly, since the
// failure that called for it is the one worth reporting.
void deleteFile(const std::string& path);

struct FileToWrite {
    std::string path;
    std::vector<unsigned char> bytes;
};

// Writes each file in turn. When one fails, those written before it are
// deleted again: a run either leaves all of them or none.
bool writeFilesOrNone(const std::vector<FileToWrite>& files, std::string& error);

// The last system error (GetLastError on Windows, errno elsewhere) as one
// line of text, without the system's line break.
std::string lastSystemErrorText();
