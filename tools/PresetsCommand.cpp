// presets: the plug-in's factory programs as program files, one each, and
// its factory state as a bank file, for hosts that keep preset folders.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/Commands.h"
#include "tools/FileBytes.h"
#include "tools/PluginHost.h"
#include "tools/PluginPresets.h"

namespace {

constexpr char kCommand[] = "presets";

// A name as a file name that every platform takes: what Windows or a path
// would read as something else becomes '_', and Windows drops trailing dots
// and spaces.
std::string fileNameFrom(const std::string& name, const std::string& fallback)
{
    std::string fileName;
    for (const char c : name) {
        const bool reserved = std::string("<>:\"/\\|?*").find(c) != std::string::npos;
        fileName += reserved || std::iscntrl(static_cast<unsigned char>(c)) ? '_' : c;
    }
    while (!fileName.empty() && (fileName.back() == '.' || fileName.back() == ' ')) fileName.pop_back();
    return fileName.empty() ? fallback : fileName;
}

std::string inFolder(const std::string& folder, const std::string& fileName)
{
    return (std::filesystem::path(folder) / fileName).string();
}

}  // namespace

const char kPresetsUsage[] =
    "presets " TAMAROK_PLUGIN_ARGUMENT " DIR\n"
    "Writes the plug-in's factory programs into the folder DIR (made if need be) as\n"
    "program files, as hosts save presets: each selected in turn and saved as NAME.fxp.\n"
    "Beside them goes PRODUCT.fxb, a bank of the state a fresh instance starts in.\n"
    "Nothing is written when anything goes wrong.\n";

int runPresetsCommand(CommandLine& line)
{
    std::vector<std::string> positional;
    while (!line.done()) {
        const std::string argument = line.take();
        if (isOption(argument)) return reportUsageError(kCommand, "unknown option " + argument);
        positional.push_back(argument);
    }
    if (positional.size() != 2) return reportUsageError(kCommand, "expected " TAMAROK_PLUGIN_ARGUMENT " DIR");
    const std::string& pluginPath = positional[0];
    const std::string& folder = positional[1];
    PluginHost host;
    std::string error;
    if (!host.open(pluginPath, error)) return reportFailure(kCommand, error);

    // The bank first, while the instance is as it starts.
    std::vector<FileToWrite> files;
    FileToWrite bank{ inFolder(folder, fileNameFrom(host.hostString(effGetProductString), "Bank") + ".fxb"), {} };
    if (!makeBankFile(host, bank.bytes, error)) return reportFailure(kCommand, pluginPath + ": " + error);
    std::vector<std::string> lines;
    for (int32_t program = 0; program < host.effect->numPrograms; ++program) {
        host.selectProgram(program);
        const std::string name = host.currentProgramName();
        // Two programs of one name still make two files.
        const std::string fileName = fileNameFrom(name, "Program " + std::to_string(program));
        std::string path = inFolder(folder, fileName + ".fxp");
        for (const FileToWrite& file : files)
            if (file.path == path) path = inFolder(folder, fileName + " " + std::to_string(program) + ".fxp");
        FileToWrite preset{ path, {} };
        if (!makeProgramFile(host, preset.bytes, error)) return reportFailure(kCommand, pluginPath + ": " + error);
        lines.push_back(preset.path + ": program " + std::to_string(program) + " \"" + name + "\"");
        files.push_back(std::move(preset));
    }
    lines.push_back(bank.path + ": bank of " + std::to_string(host.effect->numPrograms) + " programs");
    files.push_back(std::move(bank));
    host.close();

    // The folder is made last, when there is something to put in it, and
    // taken away again when it stays empty.
    std::error_code failure;
    const bool madeFolder = std::filesystem::create_directory(folder, failure);
    if (failure) return reportFailure(kCommand, folder + ": cannot make the folder (" + failure.message() + ")");
    if (!writeFilesOrNone(files, error)) {
        if (madeFolder) std::filesystem::remove(folder, failure);
        return reportFailure(kCommand, error);
    }
    for (const std::string& text : lines) std::printf("%s\n", text.c_str());
    return kExitDone;
}
