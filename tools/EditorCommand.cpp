// editor: the plug-in's editor opened in a window of our own, as a host opens
// it, and a picture of what it shows saved as a PNG file.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "tools/EditorSession.h"
#include "tools/PluginHost.h"
#include "tools/PngFile.h"
#include "tools/StateOptions.h"

namespace {

constexpr char kCommand[] = "editor";
constexpr int64_t kDefaultWaitMs = 300;

// Where Tamarok84's panel has its appearance buttons: 88 pixels apart, the
// first centred at (641, 58).
constexpr int kAppearanceButtonX = 641;
constexpr int kAppearanceButtonY = 58;
constexpr int kAppearanceButtonPitch = 88;
constexpr int64_t kAppearanceCount = 3;

struct EditorOptions {
    std::string pluginPath;
    std::string pngPath;
    int64_t appearance = -1;  // -1: leave it as the instance has it
    int64_t waitMs = kDefaultWaitMs;
    std::vector<StateStep> steps;
};

bool parseOptions(CommandLine& line, EditorOptions& options, std::string& error)
{
    while (!line.done()) {
        const std::string argument = line.take();
        std::string value;
        if (isStateOption(argument)) {
            if (!takeStateOption(argument, line, options.steps, error)) return false;
        } else if (argument == "--png") {
            if (!line.takeValue(argument, options.pngPath, error)) return false;
        } else if (argument == "--appearance") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, 0, kAppearanceCount - 1, options.appearance)) {
                error = "--appearance takes 0, 1 or 2, not " + value;
                return false;
            }
        } else if (argument == "--wait") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, 0, 60000, options.waitMs)) {
                error = "--wait takes milliseconds from 0 to 60000, not " + value;
                return false;
            }
        } else if (isOption(argument) || !options.pluginPath.empty()) {
            error = "unexpected argument " + argument;
            return false;
        } else {
            options.pluginPath = argument;
        }
    }
    if (options.pluginPath.empty()) {
        error = "no plug-in named";
        return false;
    }
    if (options.pngPath.empty()) {
        error = "no picture file named (--png FILE)";
        return false;
    }
    return true;
}

}  // namespace

const char kEditorUsage[] =
    "editor " TAMAROK_PLUGIN_ARGUMENT " --png FILE [--appearance N] [--wait MS] [options]\n"
    "Opens the plug-in's editor in a window of its own, as a host does, lets it run and\n"
    "saves what the window shows as a PNG picture.\n"
    "  --png FILE        where the picture goes\n"
    "  --appearance N    first press the panel's appearance button N: 0 ORIGINAL,\n"
    "                    1 VINTAGE, 2 SILVER\n"
    "  --wait MS         how long the editor runs before the picture (default 300)\n"
    "options:\n";

int runEditorCommand(CommandLine& line)
{
    EditorOptions options;
    std::string error;
    if (!parseOptions(line, options, error)) return reportUsageError(kCommand, error);

    PluginHost host;
    if (!host.open(options.pluginPath, error)) return reportFailure(kCommand, error);
    if (!(host.effect->flags & effFlagsHasEditor)) return reportFailure(kCommand, options.pluginPath + ": has no editor");
    if (!applyStateSteps(host, options.steps, error)) return reportFailure(kCommand, error);

    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect || rect->right <= rect->left ||
        rect->bottom <= rect->top)
        return reportFailure(kCommand, options.pluginPath + ": gives no editor size");
    EditorSession session;
    session.width = rect->right - rect->left;
    session.height = rect->bottom - rect->top;
    session.click = options.appearance >= 0;
    session.clickX = kAppearanceButtonX + kAppearanceButtonPitch * static_cast<int>(options.appearance);
    session.clickY = kAppearanceButtonY;
    session.waitMs = static_cast<uint32_t>(options.waitMs);
    std::vector<uint32_t> pixels;
    if (!runEditorSession(host, options.pluginPath, session, pixels, error)) return reportFailure(kCommand, error);

    if (!writePng(options.pngPath, session.width, session.height, pixels, error)) return reportFailure(kCommand, error);
    std::printf("%s: %d x %d\n", options.pngPath.c_str(), static_cast<int>(session.width),
                static_cast<int>(session.height));
    return kExitDone;
}
