#include "tools/StateOptions.h"

#include "tools/FileBytes.h"
#include "tools/PluginPresets.h"

namespace {

struct StateOption {
    const char* option;
    StateStepKind kind;
};

constexpr StateOption kStateOptions[] = {
    { "--program", StateStepKind::program },
    { "--param", StateStepKind::param },
    { "--set", StateStepKind::set },
    { "--load-state", StateStepKind::loadState },
    { "--load-preset", StateStepKind::loadPreset },
};

// A chunk is a project's worth of settings; anything this size is not one.
constexpr size_t kMaxStateBytes = 64u << 20;

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string programList(const PluginHost& host)
{
    std::string list;
    for (int32_t i = 0; i < host.effect->numPrograms; ++i) list += (i ? ", " : "") + host.programName(i);
    return list;
}

bool applyProgram(const PluginHost& host, const StateStep& step, std::string& error)
{
    const int32_t program = host.findProgram(step.target);
    if (program < 0) {
        error = "no program " + quoted(step.target) + " in this plug-in (programs: " + programList(host) + ")";
        return false;
    }
    host.selectProgram(program);
    return true;
}

bool findParameterOrFail(const PluginHost& host, const StateStep& step, int32_t& index, std::string& error)
{
    index = host.findParameter(step.target);
    if (index < 0) error = "unknown parameter " + quoted(step.target) + " (see the info command for the list)";
    return index >= 0;
}

bool applyParam(const PluginHost& host, const StateStep& step, std::string& error)
{
    int32_t index = 0;
    if (!findParameterOrFail(host, step, index, error)) return false;
    double value = 0.0;
    parseNumber(step.value, value);  // checked when the option was taken
    host.setParameter(index, static_cast<float>(value));
    return true;
}

bool applySet(const PluginHost& host, const StateStep& step, std::string& error)
{
    int32_t index = 0;
    if (!findParameterOrFail(host, step, index, error)) return false;
    std::string text = step.value;
    if (host.dispatch(effString2Parameter, index, 0, text.data()) == 0) {
        error = "the plug-in refused " + quoted(step.value) + " for parameter " + host.parameterName(index);
        return false;
    }
    return true;
}

bool applyLoadState(const PluginHost& host, const StateStep& step, std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!readFileBytes(step.target, kMaxStateBytes, bytes, error)) return false;
    if (bytes.empty()) {
        error = step.target + ": empty file, no state in it";
        return false;
    }
    if (!(host.effect->flags & effFlagsProgramChunks)) {
        error = step.target + ": this plug-in does not take its state as a chunk";
        return false;
    }
    if (!host.loadState(bytes)) {
        error = step.target + ": the plug-in refused this state (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    return true;
}

}  // namespace

const char kStateOptionsUsage[] =
    "  --program N|NAME        select a program by number or name\n"
    "  --param INDEX|NAME=V    set a parameter to the normalized value V in [0, 1]\n"
    "  --set NAME=TEXT         set a parameter from text the plug-in reads (e.g. --set Centre=440)\n"
    "  --load-state FILE       restore a state saved with --save-state\n"
    "  --load-preset FILE      load a program (.fxp) or bank (.fxb) file as hosts save them\n"
    "  (these are applied in the order given)\n";

bool isStateOption(const std::string& argument)
{
    for (const StateOption& entry : kStateOptions)
        if (argument == entry.option) return true;
    return false;
}

bool takeStateOption(const std::string& option, CommandLine& line, std::vector<StateStep>& steps, std::string& error)
{
    const StateOption* entry = nullptr;
    for (const StateOption& candidate : kStateOptions)
        if (option == candidate.option) entry = &candidate;
    if (!entry) {
        error = "unknown option " + option;
        return false;
    }
    std::string argument;
    if (!line.takeValue(option, argument, error)) return false;

    StateStep step{ entry->kind, option, argument, "" };
    if (entry->kind == StateStepKind::param || entry->kind == StateStepKind::set) {
        if (!splitAssignment(argument, step.target, step.value)) {
            error = option + " " + argument + ": expected NAME=" + (entry->kind == StateStepKind::set ? "TEXT" : "VALUE");
            return false;
        }
        double value = 0.0;
        if (entry->kind == StateStepKind::param && !(parseNumber(step.value, value) && value >= 0.0 && value <= 1.0)) {
            error = option + " " + argument + ": the value must be a normalized number from 0 to 1";
            return false;
        }
    }
    steps.push_back(step);
    return true;
}

bool applyStateSteps(const PluginHost& host, const std::vector<StateStep>& steps, std::string& error)
{
    for (const StateStep& step : steps) {
        bool ok = false;
        switch (step.kind) {
        case StateStepKind::program: ok = applyProgram(host, step, error); break;
        case StateStepKind::param: ok = applyParam(host, step, error); break;
        case StateStepKind::set: ok = applySet(host, step, error); break;
        case StateStepKind::loadState: ok = applyLoadState(host, step, error); break;
        case StateStepKind::loadPreset: ok = loadPresetFile(host, step.target, error); break;
        }
        if (!ok) return false;
    }
    return true;
}
