/*
 * Both dispatchers ask cpuHasAvx2() on each call and hand the chunk to one of two builds of the
 * same pass, so the choice affects speed but not results.
 */
#include "dsp/VoiceChunk.h"

#include "dsp/CpuFeatures.h"
#include "dsp/VoiceChunkPasses.h"

void runPhaseStepPassBaseline(VoiceChunk& chunk)
{
    voicechunkpasses::phaseStepPass(chunk);
}

void runCoefficientPassBaseline(VoiceChunk& chunk)
{
    voicechunkpasses::coefficientPass(chunk);
}

void runPhaseStepPass(VoiceChunk& chunk)
{
    if (cpuHasAvx2())
        runPhaseStepPassAvx2(chunk);
    else
        runPhaseStepPassBaseline(chunk);
}

void runCoefficientPass(VoiceChunk& chunk)
{
    if (cpuHasAvx2())
        runCoefficientPassAvx2(chunk);
    else
        runCoefficientPassBaseline(chunk);
}
