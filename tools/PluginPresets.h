#pragma once
// Program and bank files between a loaded plug-in and the disk, as hosts
// exchange them: saved as chunk files (FPCh, FBCh) from a plug-in that keeps
// its state as a chunk, and loaded from those or from parameter programs
// (FxCk) that other hosts write.

#include <string>
#include <vector>

#include "tools/PluginHost.h"

// The current program as an FPCh file, named as the plug-in names it now,
// and every program as an FBCh bank. False, with `error` a reason that names
// no file, when the plug-in gives no chunk.
bool makeProgramFile(const PluginHost& host, std::vector<unsigned char>& bytes, std::string& error);
bool makeBankFile(const PluginHost& host, std::vector<unsigned char>& bytes, std::string& error);

// Reads the file at `path` and hands it to the plug-in, once everything the
// plug-in does not judge itself has been checked: a damaged file, or one for
// another plug-in, changes nothing. A program file's name, when it has one,
// becomes the current program's (effSetProgramName). On failure `error` is
// one line naming the file.
bool loadPresetFile(const PluginHost& host, const std::string& path, std::string& error);
