// tamarok-host: a small VST 2.4 host on the command line. It loads a plug-in
// library the way a DAW does, shows what a host's scan sees, renders audio
// files through it and saves its programs as preset files.

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "tools/Commands.h"
#include "tools/LibraryLoader.h"
#include "tools/StateOptions.h"

namespace {

struct Command {
    const char* name;
    const char* usage;         // first line: the synopsis
    bool takesStateOptions;    // --program, --param, --set, --load-state, --load-preset
    CommandEntry run;
};

constexpr Command kCommands[] = {
    // name       usage          takesStateOptions  run
    { "info",    kInfoUsage,    true,              runInfoCommand },
    { "render",  kRenderUsage,  true,              runRenderCommand },
    { "editor",  kEditorUsage,  true,              runEditorCommand },
    { "presets", kPresetsUsage, false,             runPresetsCommand },
};

const Command* findCommand(const char* name)
{
    for (const Command& command : kCommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}

void printOverview(std::FILE* stream)
{
    std::fputs("tamarok-host: loads a VST 2.4 plug-in " TAMAROK_PLUGIN_KIND " as a host does.\n\ncommands:\n", stream);
    for (const Command& command : kCommands) {
        const char* end = std::strchr(command.usage, '\n');
        const int length = end ? static_cast<int>(end - command.usage) : static_cast<int>(std::strlen(command.usage));
        std::fprintf(stream, "  %.*s\n", length, command.usage);
    }
    std::fputs("\n'tamarok-host help COMMAND' shows a command's options.\n", stream);
}

}  // namespace

int reportFailure(const char* command, const std::string& message)
{
    std::fprintf(stderr, "tamarok-host %s: %s\n", command, message.c_str());
    return kExitFailed;
}

int reportUsageError(const char* command, const std::string& message)
{
    std::fprintf(stderr, "tamarok-host %s: %s (see 'tamarok-host help %s')\n", command, message.c_str(), command);
    return kExitUsage;
}

int main(int argc, char** argv)
{
    quietLibraryLoadFailures();

    if (argc < 2) {
        printOverview(stderr);
        return kExitUsage;
    }
    const char* name = argv[1];
    if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0) {
        const Command* command = argc > 2 ? findCommand(argv[2]) : nullptr;
        if (command) {
            std::printf("usage: tamarok-host %s", command->usage);
            if (command->takesStateOptions) std::fputs(kStateOptionsUsage, stdout);
        } else
            printOverview(stdout);
        return kExitDone;
    }
    const Command* command = findCommand(name);
    if (!command) {
        std::fprintf(stderr, "tamarok-host: unknown command '%s' (see 'tamarok-host help')\n", name);
        return kExitUsage;
    }
    CommandLine line;
    line.arguments.assign(argv + 2, argv + argc);
    // Out of memory (a huge file or --seconds at a huge rate) or no thread to
    // be had: still one line, not an abort.
    try {
        return command->run(line);
    } catch (const std::bad_alloc&) {
        return reportFailure(command->name, "out of memory");
    } catch (const std::exception& failure) {
        return reportFailure(command->name, failure.what());
    }
}
