#include "dsp/VoiceChunk.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VoiceChunkPasses.h"

void runPhaseStepPass(VoiceChunk& chunk)
{
    if (cpuHasAvx2())
        runPhaseStepPassAvx2(chunk);
    else
        voicechunkpasses::phaseStepPass(chunk);
}

void runCoefficientPass(VoiceChunk& chunk)
{
    if (cpuHasAvx2())
        runCoefficientPassAvx2(chunk);
    else
        voicechunkpasses::coefficientPass(chunk);
}
