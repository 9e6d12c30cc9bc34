// info: what a host's plug-in scan sees, as readable tables.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "tools/PluginHost.h"
#include "tools/StateOptions.h"

namespace {

constexpr char kCommand[] = "info";

struct FlagName {
    int32_t bit;
    const char* name;
};

// The header flags as the published interface names them.
constexpr FlagName kFlagNames[] = {
    { 1 << 0, "effFlagsHasEditor" },          { 1 << 1, "effFlagsHasClip" },
    { 1 << 2, "effFlagsHasVu" },              { 1 << 3, "effFlagsCanMono" },
    { 1 << 4, "effFlagsCanReplacing" },       { 1 << 5, "effFlagsProgramChunks" },
    { 1 << 8, "effFlagsIsSynth" },            { 1 << 9, "effFlagsNoSoundInStop" },
    { 1 << 10, "effFlagsExtIsAsync" },        { 1 << 11, "effFlagsExtHasBuffer" },
    { 1 << 12, "effFlagsCanDoubleReplacing" },
};

constexpr FlagName kPinFlagNames[] = {
    { 1 << 0, "active" },
    { 1 << 1, "stereo" },
    { 1 << 2, "speaker" },
};

constexpr const char* kCategoryNames[] = {
    "unknown", "effect", "synth", "analysis", "mastering", "spatializer",
    "room effect", "surround effect", "restoration", "offline", "shell", "generator",
};

using Table = std::vector<std::vector<std::string>>;

// Left-aligned columns two spaces apart, each as wide as its widest cell.
void printTable(const Table& rows, const char* indent)
{
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) {
            if (widths.size() <= c) widths.push_back(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    for (const auto& row : rows) {
        std::string line = indent;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

std::string flagList(int32_t flags, const FlagName* names, size_t count, const char* separator)
{
    std::string list;
    int32_t known = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!(flags & names[i].bit)) continue;
        known |= names[i].bit;
        list += (list.empty() ? "" : separator) + std::string(names[i].name);
    }
    if (flags & ~known) list += (list.empty() ? "" : separator) + std::string("unknown bits");
    return list.empty() ? "none" : list;
}

std::string fourCharText(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return "";
        text += c;
    }
    return "'" + text + "' ";
}

std::string hexText(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, static_cast<uint32_t>(value));
    return text;
}

std::string pinText(const PluginHost& host, int32_t opcode, int32_t index)
{
    VstPinProperties pin{};
    if (host.dispatch(opcode, index, 0, &pin) == 0) return std::to_string(index) + " (no properties)";
    pin.label[sizeof pin.label - 1] = '\0';
    return std::to_string(index) + " \"" + pin.label + "\" (" +
           flagList(pin.flags, kPinFlagNames, std::size(kPinFlagNames), ", ") + ")";
}

std::string pinList(const PluginHost& host, int32_t opcode, int32_t count)
{
    std::string list;
    for (int32_t i = 0; i < count; ++i) list += (i ? "   " : "") + pinText(host, opcode, i);
    return list.empty() ? "none" : list;
}

void printHeader(const PluginHost& host, const std::string& path)
{
    const AEffect& e = *host.effect;
    const intptr_t category = host.dispatch(effGetPlugCategory);
    const bool knownCategory = category >= 0 && category < static_cast<intptr_t>(std::size(kCategoryNames));

    Table rows = {
        { "Plug-in", path },
        { "Effect name", host.hostString(effGetEffectName) },
        { "Vendor", host.hostString(effGetVendorString) },
        { "Product", host.hostString(effGetProductString) },
        { "Version", std::to_string(e.version) + " (vendor version " +
                         std::to_string(host.dispatch(effGetVendorVersion)) + ")" },
        { "VST version", std::to_string(host.dispatch(effGetVstVersion)) },
        { "Unique ID", fourCharText(e.uniqueID) + hexText(e.uniqueID) },
        { "Category", (knownCategory ? kCategoryNames[category] : "?") + std::string(" (") +
                          std::to_string(category) + ")" },
        { "Flags", std::to_string(e.flags) + ": " + flagList(e.flags, kFlagNames, std::size(kFlagNames), " | ") },
        { "I/O", std::to_string(e.numInputs) + " inputs, " + std::to_string(e.numOutputs) + " outputs" },
        { "Input pins", pinList(host, effGetInputProperties, e.numInputs) },
        { "Output pins", pinList(host, effGetOutputProperties, e.numOutputs) },
        { "Latency", std::to_string(e.initialDelay) + " samples" },
        { "Tail", std::to_string(host.dispatch(effGetTailSize)) + " samples" },
    };
    if (e.flags & effFlagsHasEditor) {
        ERect* rect = nullptr;
        std::string size = "no size given";
        if (host.dispatch(effEditGetRect, 0, 0, &rect) && rect)
            size = std::to_string(rect->right - rect->left) + " x " + std::to_string(rect->bottom - rect->top);
        rows.push_back({ "Editor", size });
    }
    std::vector<unsigned char> state;
    if (host.saveState(state)) rows.push_back({ "State chunk", std::to_string(state.size()) + " bytes" });
    printTable(rows, "");
}

void printParameters(const PluginHost& host)
{
    std::printf("\nParameters (%d)\n", host.effect->numParams);
    Table rows = { { "#", "Name", "Label", "Display", "Value", "Automatable" } };
    for (int32_t i = 0; i < host.effect->numParams; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(host.getParameter(i)));
        rows.push_back({ std::to_string(i), host.parameterName(i), host.parameterLabel(i), host.parameterDisplay(i),
                         value, host.dispatch(effCanBeAutomated, i) ? "yes" : "no" });
    }
    printTable(rows, "  ");
}

void printPrograms(const PluginHost& host)
{
    const intptr_t current = host.dispatch(effGetProgram);
    std::printf("\nPrograms (%d; current %d \"%s\")\n", host.effect->numPrograms, static_cast<int>(current),
                host.currentProgramName().c_str());
    Table rows = { { "#", "Name", "" } };
    for (int32_t i = 0; i < host.effect->numPrograms; ++i)
        rows.push_back({ std::to_string(i), host.programName(i), i == current ? "current" : "" });
    printTable(rows, "  ");
}

}  // namespace

const char kInfoUsage[] =
    "info " TAMAROK_PLUGIN_ARGUMENT " [options]\n"
    "Shows what a host's scan of the plug-in sees: names, vendor, version, unique ID,\n"
    "flags, inputs and outputs, every parameter and the programs. The options set the\n"
    "instance up first, so the tables show the result.\n"
    "options:\n";

int runInfoCommand(CommandLine& line)
{
    std::string path;
    std::vector<StateStep> steps;
    std::string error;
    while (!line.done()) {
        const std::string argument = line.take();
        if (isStateOption(argument)) {
            if (!takeStateOption(argument, line, steps, error)) return reportUsageError(kCommand, error);
        } else if (isOption(argument) || !path.empty()) {
            return reportUsageError(kCommand, "unexpected argument " + argument);
        } else {
            path = argument;
        }
    }
    if (path.empty()) return reportUsageError(kCommand, "no plug-in named");

    PluginHost host;
    if (!host.open(path, error)) return reportFailure(kCommand, error);
    if (!applyStateSteps(host, steps, error)) return reportFailure(kCommand, error);
    printHeader(host, path);
    printParameters(host);
    printPrograms(host);
    return kExitDone;
}
