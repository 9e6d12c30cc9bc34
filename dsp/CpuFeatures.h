#pragma once
// What the processor and the operating system offer beyond the SSE2 baseline.

// AVX2 usable: the processor has it and the system saves the 256-bit
// registers on a thread switch. Asked once; the answer never changes.
bool cpuHasAvx2();
