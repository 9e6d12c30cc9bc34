// Linked ahead of tamarok_core into the timing programs' baseline builds: the
// definition here is found first, so the library's CPU check is never pulled
// in and the voice runs its SSE2 passes even where AVX2 is present. The
// same code as the plug-in's otherwise; only for measuring that path.
#include "dsp/CpuFeatures.h"

bool cpuHasAvx2()
{
    return false;
}
