// A program or bank file as a user hands it to the host tool: written to
// disk and loaded with the tool's own loadPresetFile into an instance of the
// plug-in. Either it loads and the store stays valid, or it is refused with
// a reason and the plug-in's saved state is as it was.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/fuzz/FuzzInvariants.h"
#include "tools/FileBytes.h"
#include "tools/PluginPresets.h"

namespace {

// One file per fuzzing process, rewritten for every input and removed when
// the process ends normally. In memory where the system offers it: a disk's
// file system may flush a truncated file's blocks at every close.
std::filesystem::path fuzzFileFolder()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct FuzzFile {
    std::string path = (fuzzFileFolder() / ("tamarok-fuzz-preset-" + std::to_string(getpid()) + ".fxp")).string();
    ~FuzzFile() { deleteFile(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzFile file;
    std::string error;
    if (!writeFileBytes(file.path, std::vector<unsigned char>(data, data + size), error)) std::abort();

    // The host's instance of the plug-in, made here rather than loaded from
    // the library: the same code, seen whole by the sanitizers and the
    // fuzzer's coverage.
    PluginHost host;
    host.effect = createPluginInstance(fuzzHostCallback);
    host.dispatch(effOpen);
    loadUnusualState(host.effect);
    const std::vector<unsigned char> before = savedChunk(host.effect);

    const bool loaded = loadPresetFile(host, file.path, error);
    requireStoreInvariant(instanceOf(host.effect));
    requireSavedState(loaded, before, host.effect);
    // The tool's reasons are one line, whatever bytes the file held.
    if (!loaded && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
    return 0;
}
