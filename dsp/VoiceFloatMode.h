#pragma once
// The floating-point mode the voice computes in, whatever the host's thread
// was set to; the host's mode is restored on leaving.
// - Subnormal numbers count as zero: a filter ringing out into silence, or a
//   glide settling on zero, would otherwise spend every sample on subnormal
//   arithmetic, which costs many times a normal operation on most
//   processors. Only values below 2^-1022 in magnitude are affected, far
//   below anything a float output can hold.
// - Round to nearest, exceptions masked: the voice's kernels round with an
//   added constant and count on it.

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>

struct VoiceFloatMode {
    static constexpr unsigned int kAllExceptionsMasked = 0x1F80;  // and round to nearest
    static constexpr unsigned int kFlushToZero = 0x8000;          // results below 2^-1022 become 0
    static constexpr unsigned int kDenormalsAreZero = 0x0040;     // such inputs count as 0
    unsigned int savedMode = _mm_getcsr();

    VoiceFloatMode() { _mm_setcsr(kAllExceptionsMasked | kFlushToZero | kDenormalsAreZero); }
    ~VoiceFloatMode() { _mm_setcsr(savedMode); }
    VoiceFloatMode(const VoiceFloatMode&) = delete;
    VoiceFloatMode& operator=(const VoiceFloatMode&) = delete;
};
#else
struct VoiceFloatMode {};
#endif
