#pragma once
// The options that set an instance up before it runs, shared by the commands:
//   --program N|NAME        effSetProgram, by number or by name
//   --param INDEX|NAME=V    setParameter with a normalized value in [0, 1]
//   --set NAME=TEXT         effString2Parameter: the plug-in reads the text
//   --load-state FILE       effSetChunk with the file's bytes
//   --load-preset FILE      a program (.fxp) or bank (.fxb) file, as hosts save them
// They are applied in the order given, so a later one overrides an earlier.

#include <string>
#include <vector>

#include "tools/CommandLine.h"
#include "tools/PluginHost.h"

enum class StateStepKind { program, param, set, loadState, loadPreset };

struct StateStep {
    StateStepKind kind;
    std::string option;  // as typed, for messages
    std::string target;  // program, parameter or file
    std::string value;   // normalized number or text; empty for the others
};

extern const char kStateOptionsUsage[];

bool isStateOption(const std::string& argument);

// Takes the value of the state option `option` from the command line and
// checks its form; the plug-in is not asked yet.
bool takeStateOption(const std::string& option, CommandLine& line, std::vector<StateStep>& steps, std::string& error);

// Applies the steps in order; stops at the first the plug-in cannot take.
bool applyStateSteps(const PluginHost& host, const std::vector<StateStep>& steps, std::string& error);
