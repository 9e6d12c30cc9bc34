#pragma once
// The commands of tamarok-host, one source file each. Main.cpp's table binds
// each name to its usage text and entry point; a new command adds its two
// declarations here, its row there and its file to CMakeLists.txt.

#include "tools/CommandLine.h"

// Exit codes of every command: done, failed with a one-line message on
// stderr, or called wrongly.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// TAMAROK_PLUGIN_ARGUMENT ("PLUGIN.dll", "PLUGIN.so") and TAMAROK_PLUGIN_KIND
// ("DLL", "library") come from the build: the texts name the platform's own
// plug-in files.

// `line` holds the arguments after the command's name.
using CommandEntry = int (*)(CommandLine& line);

extern const char kInfoUsage[];
int runInfoCommand(CommandLine& line);

extern const char kRenderUsage[];
int runRenderCommand(CommandLine& line);

extern const char kEditorUsage[];
int runEditorCommand(CommandLine& line);

extern const char kPresetsUsage[];
int runPresetsCommand(CommandLine& line);

// One line on stderr, "tamarok-host COMMAND: message"; they return the exit code.
int reportFailure(const char* command, const std::string& message);
int reportUsageError(const char* command, const std::string& message);
