#pragma once
// The plug-in factory GetPluginFactory hands out: one static object that
// hosts may count up and down as they like.

#include "vst3/Vst3Abi.h"

FUnknown* vst3Factory();
