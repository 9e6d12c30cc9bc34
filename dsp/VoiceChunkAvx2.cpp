// Built with AVX2 enabled (dsp/CMakeLists.txt); reached only through the
// run-time choice in VoiceChunk.cpp. Fused multiply-add stays off, so every
// lane computes the same bits as the SSE2 build and processSample.
#include "dsp/VoiceChunkPasses.h"

void runPhaseStepPassAvx2(VoiceChunk& chunk)
{
    voicechunkpasses::phaseStepPass(chunk);
}

void runCoefficientPassAvx2(VoiceChunk& chunk)
{
    voicechunkpasses::coefficientPass(chunk);
}
