/*
 * Decides whether AVX2 code may run, from the processor's CPUID feature bits and the register
 * state the system has enabled in XCR0. The checks must keep their order, since the earlier ones
 * make the later queries valid. Where the build targets no x86 processor the answer is false.
 */
#include "dsp/CpuFeatures.h"

#include <cstdint>

#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

#if defined(_MSC_VER) || defined(__x86_64__) || defined(__i386__)
struct CpuidRegisters {
    uint32_t eax, ebx, ecx, edx;
};

CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf)
{
#if defined(_MSC_VER)
    int values[4];
    __cpuidex(values, static_cast<int>(leaf), static_cast<int>(subleaf));
    return { static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
             static_cast<uint32_t>(values[2]), static_cast<uint32_t>(values[3]) };
#else
    CpuidRegisters r{};
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
#endif
}

bool detectAvx2()
{
    constexpr uint32_t kOsxsave = 1u << 27;  // leaf 1, ECX: XGETBV usable
    constexpr uint32_t kAvx = 1u << 28;      // leaf 1, ECX
    constexpr uint32_t kAvx2 = 1u << 5;      // leaf 7, EBX
    constexpr uint64_t kXmmYmmState = 0x6;   // XCR0: SSE and AVX register state saved by the system

    // Leaf 0 returns the highest basic leaf; a query beyond it can return another leaf's data.
    if (cpuid(0, 0).eax < 7) return false;
    const CpuidRegisters basic = cpuid(1, 0);
    if ((basic.ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
    // XGETBV faults unless OSXSAVE is set, hence the test before it. Both bits are needed: an XCR0
    // of 7 passes, but 3 leaves only 2 and fails.
    if ((_xgetbv(0) & kXmmYmmState) != kXmmYmmState) return false;
    return (cpuid(7, 0).ebx & kAvx2) != 0;
}
#else
bool detectAvx2()
{
    return false;
}
#endif

}  // namespace

bool cpuHasAvx2()
{
    static const bool hasAvx2 = detectAvx2();
    return hasAvx2;
}
