#include "tools/FileBytes.h"

bool writeFilesOrNone(const std::vector<FileToWrite>& files, std::string& error)
{
    for (size_t i = 0; i < files.size(); ++i) {
        if (writeFileBytes(files[i].path, files[i].bytes, error)) continue;
        for (size_t written = 0; written < i; ++written) deleteFile(files[written].path);
        return false;
    }
    return true;
}
