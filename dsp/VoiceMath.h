#pragma once
// The voice's own transcendental functions: 2^x (and through it e^x and the
// powers of 10 and 40), the tangent over (0, 0.4 pi] as a ratio and the
// natural logarithm. Each is branch-free arithmetic on doubles, accurate to about one
// unit in the last place over the ranges the voice uses, so that loops over
// them vectorise and give the same bits in every lane as one call does.
//
// Every function here is `static inline` on purpose: this header is compiled
// both for the SSE2 baseline and, in its own translation unit, for AVX2. Each
// translation unit must keep its own copy; an ordinary inline function would
// be merged by the linker into one copy, possibly the AVX2 one, which would
// then run on a processor without AVX2.
//
// The polynomials of 2^x and ln x are minimax fits over the ranges stated.

#include <bit>
#include <cstdint>

namespace voicemath {

constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
constexpr double kSplitter = 134217729.0;              // 2^27 + 1: splits a double into two 26-bit halves

constexpr double kLn2Hi = 0.6931471805599453;
constexpr double kLn2Lo = 2.3190468138462996e-17;  // ln 2 - kLn2Hi
constexpr double kLog2EHi = 1.4426950408889634;
constexpr double kLog2ELo = 2.0355273740931033e-17;
constexpr double kLog2Of10Hi = 3.321928094887362;
constexpr double kLog2Of10Lo = 1.661617516973592e-16;
constexpr double kLog2Of40Hi = 5.321928094887363;
constexpr double kLog2Of40Lo = -2.779274581527034e-16;
constexpr double kLog2Of100 = 6.643856189774724;  // Centre spans two decades
constexpr double kHalfPiHi = 1.5707963267948966;
constexpr double kHalfPiLo = 6.123233995736766e-17;  // pi/2 - kHalfPiHi
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kSqrt2 = 1.4142135623730951;

// 2^(hi + lo) for |hi| below 1000, lo a correction far below one unit of hi.
// With n the integer nearest hi and f = hi - n + lo in [-0.5, 0.5],
// 2^f = 1 + f P(f) with P a degree-10 fit (relative error below 1e-17), and
// 2^n goes straight into the exponent field.
static inline double exp2Split(double hi, double lo)
{
    const double shifted = hi + kRoundingShift;
    const double n = shifted - kRoundingShift;
    const double f = (hi - n) + lo;  // hi - n is exact
    // Estrin's scheme: the powers of f and the pairs of terms are worked
    // out side by side, so the chain from f to p is five operations deep
    // rather than twenty, and more frames are in flight at once.
    const double f2 = f * f;
    const double f4 = f2 * f2;
    const double f8 = f4 * f4;
    const double p01 = 0.24022650695910097 * f + 0.6931471805599453;
    const double p23 = 0.009618129107606888 * f + 0.0555041086648216;
    const double p45 = 0.0001540353044173605 * f + 0.0013333558146416936;
    const double p67 = 1.321544258792169e-06 * f + 1.525273382983612e-05;
    const double p89 = 7.072585949269223e-09 * f + 1.0178062445845774e-07;
    const double p03 = p23 * f2 + p01;
    const double p47 = p67 * f2 + p45;
    const double p8a = 4.4549605981865186e-10 * f2 + p89;
    const double p = (p8a * f8 + p47 * f4) + p03;
    const double mantissa = 1.0 + f * p;
    // n sits in the low bits of `shifted` (two's complement); moved up into
    // the exponent field it multiplies by 2^n.
    const uint64_t scale = std::bit_cast<uint64_t>(shifted) << 52;
    return std::bit_cast<double>(std::bit_cast<uint64_t>(mantissa) + scale);
}

static inline double exp2Kernel(double x)
{
    return exp2Split(x, 0.0);
}

// The rounding error of a * b = product, exactly: Dekker's splitting into
// 26-bit halves, since fused multiply-add is not in the SSE2 baseline.
static inline double productError(double a, double b, double product)
{
    const double aSplit = a * kSplitter;
    const double aHigh = aSplit - (aSplit - a);
    const double aLow = a - aHigh;
    const double bSplit = b * kSplitter;
    const double bHigh = bSplit - (bSplit - b);
    const double bLow = b - bHigh;
    return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// 2^(x * (log2Hi + log2Lo)) with the exponent carried to about 2^-100: a
// plain product would lose up to half a unit of an exponent near 7, which is
// 1.5 units of the result.
static inline double exp2Product(double x, double log2Hi, double log2Lo)
{
    const double product = x * log2Hi;
    return exp2Split(product, productError(x, log2Hi, product) + x * log2Lo);
}

static inline double expKernel(double x)
{
    return exp2Product(x, kLog2EHi, kLog2ELo);
}

// 10^x and 40^x for |x| below about 100.
static inline double pow10Kernel(double x)
{
    return exp2Product(x, kLog2Of10Hi, kLog2Of10Lo);
}

static inline double pow40Kernel(double x)
{
    return exp2Product(x, kLog2Of40Hi, kLog2Of40Lo);
}


// tan x for x in (0, 0.4 pi] as a ratio num / den, left undivided so that
// the filter's coefficients take it into their own single division. The
// [9/8] Pade approximant r P(r^2) / Q(r^2), the continued fraction
// r / (1 - r^2 / (3 - r^2 / ...)) cut after 9, has a relative error below
// 1e-18 for r in [0, pi/4]; its integer coefficients are exact doubles and
// neither polynomial cancels there. Past pi/4 the tangent is the reciprocal
// of the tangent of r = pi/2 - x, in [0.1 pi, pi/4]: the two swap places.
static inline void tanRatio(double x, double& num, double& den)
{
    // Both sides of the choice are computed, so that it is a plain select
    // and loops over this function vectorise.
    const bool reciprocal = x > kQuarterPi;
    const double complement = (kHalfPiHi - x) + kHalfPiLo;  // the subtraction is exact (Sterbenz) past pi/4
    const double r = reciprocal ? complement : x;
    const double z = r * r;
    const double z2 = z * z;  // each polynomial in two halves, worked out side by side
    const double p = ((z - 990.0) * z + 135135.0) * z2 + (34459425.0 - 4729725.0 * z);
    const double q = ((45.0 * z - 13860.0) * z + 945945.0) * z2 + (34459425.0 - 16216200.0 * z);
    const double rp = r * p;
    num = reciprocal ? q : rp;
    den = reciprocal ? rp : q;
}

// ln x for positive normal x. x = 2^e m with m in [sqrt(1/2), sqrt 2); with
// f = m - 1 and s = f / (2 + f), ln m = 2 atanh s = f - s (f - s^2 R(s^2)),
// R a degree-6 fit (relative error below 1e-17), so the large part f is exact
// and only a correction below a fifth of it carries rounding.
static inline double lnKernel(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const double exponent = static_cast<double>(static_cast<int64_t>(bits >> 52) - 1023);
    const double mantissa = std::bit_cast<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    const bool high = mantissa > kSqrt2;
    const double halved = mantissa * 0.5;
    const double m = high ? halved : mantissa;
    const double e = exponent + (high ? 1.0 : 0.0);
    const double f = m - 1.0;  // exact
    const double s = f / (2.0 + f);
    const double z = s * s;
    double r = 0.14616449685043406;
    r = r * z + 0.15331721600556042;
    r = r * z + 0.18182889125261723;
    r = r * z + 0.2222221113479508;
    r = r * z + 0.28571428625975487;
    r = r * z + 0.39999999999899505;
    r = r * z + 0.666666666666667;
    const double lnM = f - s * (f - z * r);
    return e * kLn2Hi + (e * kLn2Lo + lnM);
}

}  // namespace voicemath
