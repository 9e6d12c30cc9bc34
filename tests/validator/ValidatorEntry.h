#pragma once
// How the validator reaches the plug-in: natively the instance factory
// itself, on Windows the DLL's VSTPluginMain loaded like a host loads it.

#include "plugin/VstAbi.h"

using PluginEntry = AEffect* (*)(audioMasterCallback);

PluginEntry validatorEntry();
