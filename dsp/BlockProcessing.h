#pragma once
// The three process entry points of the plug-in header. They share one frame
// loop; only the sample type and the way a result is written differ.

#include "plugin/VstAbi.h"

void VSTCALLBACK processAccumulating(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
void VSTCALLBACK processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
void VSTCALLBACK processDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
