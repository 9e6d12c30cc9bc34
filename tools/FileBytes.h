#pragma once
// Whole files as bytes, for the state chunks a user keeps between runs, and
// the text of the last system error for one-line messages.

#include <string>
#include <vector>

// On failure `error` is one line naming the file and the reason.
bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error);
bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

// The last system error (GetLastError on Windows, errno elsewhere) as one
// line of text, without the system's line break.
std::string lastSystemErrorText();
