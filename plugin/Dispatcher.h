#pragma once

#include "plugin/VstAbi.h"

// Answers every host request that is not a parameter get or set or a process
// call. Unhandled requests, and handled ones with null or out-of-range
// arguments, return 0 and change nothing.
intptr_t VSTCALLBACK dispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
