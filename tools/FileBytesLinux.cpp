#include "tools/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// read() and write() may move fewer bytes than asked; these go on until all
// have moved or an error stops them. A file that ends early or a disk that
// takes nothing more sets no errno of its own, so one is given for the message.
bool readAll(int descriptor, unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(descriptor, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = ENODATA;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int descriptor, const unsigned char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string lastSystemErrorText()
{
    return std::strerror(errno);
}

bool readFileBytes(const std::string& path, size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = path + ": cannot open (" + lastSystemErrorText() + ")";
        return false;
    }
    struct stat status{};
    bool ok = fstat(descriptor, &status) == 0;
    if (ok && !S_ISREG(status.st_mode)) {
        close(descriptor);
        error = path + ": cannot open (not a file)";
        return false;
    }
    if (ok && static_cast<unsigned long long>(status.st_size) > maxBytes) {
        close(descriptor);
        error = path + ": too large (" + std::to_string(status.st_size) + " bytes)";
        return false;
    }
    std::vector<unsigned char> content(ok ? static_cast<size_t>(status.st_size) : 0);
    ok = ok && readAll(descriptor, content.data(), content.size());
    if (!ok) error = path + ": read failed (" + lastSystemErrorText() + ")";
    close(descriptor);
    if (ok) bytes = std::move(content);
    return ok;
}

bool writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error)
{
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = path + ": cannot create (" + lastSystemErrorText() + ")";
        return false;
    }
    bool ok = writeAll(descriptor, bytes.data(), bytes.size());
    if (!ok) error = path + ": write failed (" + lastSystemErrorText() + ")";
    if (close(descriptor) != 0 && ok) {
        error = path + ": write failed (" + lastSystemErrorText() + ")";
        ok = false;
    }
    if (!ok) unlink(path.c_str());
    return ok;
}

void deleteFile(const std::string& path)
{
    unlink(path.c_str());
}
