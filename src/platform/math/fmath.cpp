#include "platform/math/fmath.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

// Only operations that IEEE arithmetic defines exactly appear below (+ - * /, sqrt, sign and class
// tests, integer arithmetic on the bits). A multiply-add fused on one target and not on
// another would round differently and break the exact error terms of twoProd and twoSum, so the build
// turns contraction off (and clang is told here too). Polynomials are Taylor series evaluated by
// Horner's rule in a fixed order; constants are hexadecimal (scripts/fmath_constants.py).
#ifdef __clang__
#pragma STDC FP_CONTRACT OFF
#endif

namespace qf {
namespace {

// An unevaluated sum hi + lo carrying about twice a double's precision.
struct DD {
    double hi, lo;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
// Every NaN result is this one: the bits of a NaN passed through arithmetic differ between targets
// (x86 sets the sign of a new NaN, wasm leaves the sign and payload to the engine).
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in pieces of 33 bits (so n * piece is exact for |n| < 2^20) and a last rounded one.
constexpr double kPio2Part1 = 0x1.921fb54400000p+0;
constexpr double kPio2Part2 = 0x1.0b4611a600000p-34;
constexpr double kPio2Part3 = 0x1.3198a2e000000p-69;
constexpr double kPio2Part4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr DD kPio2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD kThreePio4 = {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
// ln 2 with 42 bits, so k * kLn2Hi is exact for |k| < 2^11, and the rest.
constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
constexpr double kLn2Lo = 0x1.ef35793c76730p-45;
constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr DD kInvLn2 = {0x1.71547652b82fep+0, 0x1.777d0ffda0d24p-56};
// atan(k / 8) for k = 0..8.
constexpr DD kAtanEighths[9] = {
    {0x0.0p+0, 0x0.0p+0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};
// Bits of 2/pi after the binary point, 32 to a word, most significant first.
constexpr std::uint32_t kTwoOverPiBits[40] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
};
// Taylor coefficients.
constexpr double kSin[8] = {-0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
                            0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                            -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49};  // r^3 .. r^17
constexpr double kCos[7] = {0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
                            -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,  -0x1.93974a8c07c9dp-37,
                            0x1.ae7f3e733b81fp-45};  // r^4 .. r^16
constexpr double kExp[13] = {0x1.0000000000000p-1,  0x1.5555555555555p-3,  0x1.5555555555555p-5,  0x1.1111111111111p-7,
                             0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
                             0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33,
                             0x1.93974a8c07c9dp-37};  // r^2 .. r^14
constexpr double kAtan[6] = {-0x1.5555555555555p-2, 0x1.999999999999ap-3,  -0x1.2492492492492p-3,
                             0x1.c71c71c71c71cp-4,  -0x1.745d1745d1746p-4, 0x1.3b13b13b13b14p-4};  // u^3 .. u^13
constexpr double kAtanh[10] = {0x1.5555555555555p-1, 0x1.999999999999ap-2, 0x1.2492492492492p-2, 0x1.c71c71c71c71cp-3,
                               0x1.745d1745d1746p-3, 0x1.3b13b13b13b14p-3, 0x1.1111111111111p-3, 0x1.e1e1e1e1e1e1ep-4,
                               0x1.af286bca1af28p-4, 0x1.8618618618618p-4};  // 2 s^3 / 3 .. 2 s^21 / 21, over s

std::uint64_t toBits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double fromBits(std::uint64_t b) {
    double v = 0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// 2^k for -1022 <= k <= 1023.
double pow2(int k) { return fromBits(static_cast<std::uint64_t>(k + 1023) << 52); }

// v * 2^k with a single rounding (as ldexp) for v near 1 and |k| < 1900.
double scaled(double v, int k) {
    if (k > 1023) {
        v *= 0x1p1023;
        k -= 1023;
    } else if (k < -1022) {
        v *= 0x1p-969;  // still normal, so exact; the last multiply is the only rounding
        k += 969;
    }
    return v * pow2(k);
}

// e with x = m * 2^e and m in [1/2, 1), for finite x != 0 (subnormals too).
int exponentOf(double x) {
    const int biased = static_cast<int>(toBits(x) >> 52) & 0x7FF;
    if (biased == 0) return exponentOf(x * 0x1p64) - 64;
    return biased - 1022;
}

// The nearest integer (halves to even) for |v| < 2^51, without a call into the C library.
double roundToNearest(double v) {
    constexpr double kShifter = 0x1.8p52;  // adding it leaves no bits below the point
    return (v + kShifter) - kShifter;
}

// Error-free transformations: the rounded result and its exact rounding error.
DD twoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b| (or a is zero).
DD fastTwoSum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

// Without a fused multiply-add the product's error comes from splitting each factor into halves
// of 26 bits (Veltkamp, Dekker). Factors must stay below about 2^995.
DD twoProd(double a, double b) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    double ca = kSplit * a, cb = kSplit * b;
    double ah = ca - (ca - a), al = a - ah;
    double bh = cb - (cb - b), bl = b - bh;
    double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

// One division: the remainder of the first quotient is exact, so the correction needs no more.
DD ddDiv(DD n, DD d) {
    const double inv = 1.0 / d.hi;
    const double q = n.hi * inv;
    const DD p = twoProd(q, d.hi);
    return fastTwoSum(q, ((((n.hi - p.hi) - p.lo) + n.lo) - q * d.lo) * inv);
}

// a >= 0.
DD ddSqrt(DD a) {
    if (a.hi <= 0.0) return {0.0, 0.0};
    double s = std::sqrt(a.hi);
    DD sq = twoProd(s, s);
    return fastTwoSum(s, (((a.hi - sq.hi) - sq.lo) + a.lo) / (2.0 * s));
}

// c - a for a constant c >= a >= 0.
DD ddSubFrom(DD c, DD a) {
    DD s = twoSum(c.hi, -a.hi);
    return fastTwoSum(s.hi, s.lo + (c.lo - a.lo));
}

double sum(DD a) { return a.hi + a.lo; }

double horner(const double* c, int n, double z) {
    double p = c[n - 1];
    for (int i = n - 2; i >= 0; --i) p = c[i] + z * p;
    return p;
}

// ---- sin, cos, tan ----

// x = quadrant * pi/2 + r (mod 2 pi), |r| <= about pi/4.
struct Reduced {
    int quadrant;
    DD r;
};

// Payne-Hanek: the product of x's 53-bit integer mantissa with a 192-bit window of 2/pi's bits,
// exact in integer arithmetic, gives x * 2/pi mod 4 with 128 bits of fraction, enough for the
// closest any double comes to a multiple of pi/2.
Reduced reduceLarge(double x) {
    const std::uint64_t xb = toBits(x);
    const std::uint64_t mant = (xb & 0xFFFFFFFFFFFFFull) | (1ull << 52);  // x is normal here
    const int exp = (static_cast<int>(xb >> 52) & 0x7FF) - 1075;          // |x| = mant * 2^exp
    // Bits of 2/pi above 2^(exp-2) give multiples of 4 (whole turns) and can be skipped.
    const int first = exp - 1 > 1 ? exp - 1 : 1;  // first bit used, counted from 1 after the point
    std::uint32_t w[6];                           // the window, least significant limb first
    const int word = (first - 1) / 32, shift = (first - 1) % 32;
    for (int j = 0; j < 6; ++j) {
        const std::uint32_t a = kTwoOverPiBits[word + j], b = kTwoOverPiBits[word + j + 1];
        w[5 - j] = shift == 0 ? a : (a << shift) | (b >> (32 - shift));
    }
    const std::uint32_t mx[2] = {static_cast<std::uint32_t>(mant), static_cast<std::uint32_t>(mant >> 32)};
    std::uint32_t p[8] = {};
    for (int i = 0; i < 2; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < 6; ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(mx[i]) * w[j] + p[i + j] + carry;
            p[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        p[i + 6] = static_cast<std::uint32_t>(carry);
    }
    // p * 2^-fracBits is |x| * 2/pi, less whole turns.
    const int fracBits = first + 191 - exp;
    auto bitsAt = [&p](int low) {  // the 64 bits of p from bit `low` up
        auto limb = [&p](int k) -> std::uint64_t { return k < 8 ? p[k] : 0; };
        const int k = low / 32, s = low % 32;
        const std::uint64_t lo = limb(k) | (limb(k + 1) << 32);
        return s == 0 ? lo : (lo >> s) | (limb(k + 2) << (64 - s));
    };
    int quadrant = static_cast<int>(bitsAt(fracBits) & 3);
    std::uint64_t fh = bitsAt(fracBits - 64), fl = bitsAt(fracBits - 128);
    // Round to the nearest quadrant; the fraction then lies in [-1/2, 1/2).
    double sign = 1.0;
    if (fh >> 63) {
        ++quadrant;
        sign = -1.0;
        fh = ~fh;
        fl = ~fl + 1;
        if (fl == 0) ++fh;
    }
    // Normalise the 128-bit magnitude and take its leading 106 bits as two doubles.
    int scale = 0;
    if (fh == 0) {
        fh = fl;
        fl = 0;
        scale = 64;
    }
    if (fh == 0) return {quadrant & 3, {0.0, 0.0}};
    const int lz = std::countl_zero(fh);
    if (lz > 0) {
        fh = (fh << lz) | (fl >> (64 - lz));
        fl <<= lz;
    }
    scale += lz;
    const double fHi = static_cast<double>(fh >> 11) * pow2(-53 - scale);
    const double fLo = static_cast<double>(((fh & 0x7FF) << 42) | (fl >> 22)) * pow2(-106 - scale);
    DD r = twoProd(fHi, kPio2.hi);
    r = fastTwoSum(r.hi, r.lo + (fHi * kPio2.lo + fLo * kPio2.hi));
    sign = x < 0 ? -sign : sign;
    if (x < 0) quadrant = -quadrant;
    return {quadrant & 3, {sign * r.hi, sign * r.lo}};
}

// Cody-Waite below 2^19, where n * each 33-bit piece of pi/2 is exact.
Reduced reduce(double x) {
    const double ax = std::fabs(x);
    if (ax <= 0x1.921fb54442d18p-1) return {0, {x, 0.0}};
    if (ax >= 0x1p19) return reduceLarge(x);
    const double n = roundToNearest(x * kTwoOverPi);
    const double hi = x - n * kPio2Part1;  // exact: x is within a factor of 2 of n * part1
    DD r = twoSum(hi, -n * kPio2Part2);
    DD t = twoSum(r.hi, -n * kPio2Part3);
    return {static_cast<int>(static_cast<std::int64_t>(n) & 3), fastTwoSum(t.hi, (r.lo + t.lo) - n * kPio2Part4)};
}

// sin(r) and cos(r) as double-length values, so tan can divide them without losing a bit.
DD sinKernel(DD r) {
    const double z = r.hi * r.hi;
    // sin(hi + lo) = sin(hi) + lo cos(hi), and lo is far too small for more than cos's first terms.
    return fastTwoSum(r.hi, r.hi * z * horner(kSin, 8, z) + r.lo * (1.0 - 0.5 * z));
}

DD cosKernel(DD r) {
    const DD z = twoProd(r.hi, r.hi);
    const double hz = 0.5 * z.hi;
    const double w = 1.0 - hz;
    // (1 - w) - hz is exactly the rounding error of w, put back with the small terms.
    const double small = ((1.0 - w) - hz) + ((z.hi * z.hi * horner(kCos, 7, z.hi) - r.hi * r.lo) - 0.5 * z.lo);
    return fastTwoSum(w, small);
}

// Below this, sin x and tan x round to x, cos x to 1, and likewise for asin and atan.
constexpr double kTiny = 0x1p-27;

// ---- atan, asin, acos ----

// atan(t) for 0 <= t <= 1: atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c the nearest
// eighth, leaving an argument below 1/16 for the series.
DD atanKernel(DD t) {
    const int k = static_cast<int>(t.hi * 8.0 + 0.5);
    DD u = t;
    if (k > 0) {
        const double c = k * 0.125;
        const DD num = twoSum(t.hi - c, t.lo);  // t.hi - c is exact: t lies within c/2 and 2c
        const DD p = twoProd(t.hi, c);
        DD den = fastTwoSum(1.0, p.hi);
        den.lo += p.lo + t.lo * c;
        u = ddDiv(num, den);
    }
    const double z = u.hi * u.hi;
    const double tail = u.hi * z * horner(kAtan, 6, z);
    const DD s = twoSum(kAtanEighths[k].hi, u.hi);
    // atan(hi + lo) = atan(hi) + lo / (1 + hi^2).
    return fastTwoSum(s.hi, s.lo + (kAtanEighths[k].lo + (tail + u.lo * (1.0 - z))));
}

// atan(n / d) for n, d >= 0, not both zero.
DD atanOfRatio(DD n, DD d) {
    const bool swapped = n.hi > d.hi;
    if (swapped) std::swap(n, d);
    DD a;
    const double q = n.hi / d.hi;
    if (q < 0x1p-30) {
        a = {q, 0.0};  // atan(q) = q (1 - q^2/3): the correction is below the last bit
    } else {
        // Far from 1, bring d into [1/2, 1) so the double-length steps neither overflow nor underflow.
        if (d.hi > 0x1p900 || d.hi < 0x1p-800) {
            const int e = -exponentOf(d.hi);
            n = {scaled(n.hi, e), scaled(n.lo, e)};
            d = {scaled(d.hi, e), scaled(d.lo, e)};
        }
        a = atanKernel(ddDiv(n, d));
    }
    return swapped ? ddSubFrom(kPio2, a) : a;
}

// 1 - x^2 for 0 <= x <= 1, exactly.
DD oneMinusSquare(double x) {
    const DD x2 = twoProd(x, x);
    const DD s = twoSum(1.0, -x2.hi);
    return twoSum(s.hi, s.lo - x2.lo);
}

// ---- exp, log ----

// e^r for |r| <= about ln(2)/2.
double expKernel(DD r) {
    const double h = r.hi;
    const double tail = h * h * horner(kExp, 13, h);
    const DD s = twoSum(1.0, h);
    // e^(hi + lo) = e^hi (1 + lo).
    return s.hi + (s.lo + (tail + r.lo * (1.0 + h)));
}

// log(1 + f) for f in [sqrt(1/2) - 1, sqrt(2) - 1] (f exact), through s = f / (2 + f):
// log(1 + f) = 2 atanh(s) = f - (f^2/2 - s (f^2/2 + R(s^2))), so only the small terms carry
// rounding from s.
DD log1pKernel(double f) {
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double r = z * horner(kAtanh, 10, z);
    const DD ff = twoProd(f, f);
    const double hfsq = 0.5 * ff.hi;
    const double c = hfsq - s * (hfsq + r);
    const double v = f - c;
    return {v, ((f - v) - c) - 0.5 * ff.lo};
}

// The logarithm of NaN, a negative number, zero or infinity, the same in every base; else false.
bool logOfSpecial(double x, double& result) {
    if (x > 0.0 && x < kInf) return false;
    result = x == 0.0 ? -kInf : (x == kInf ? x : kNaN);
    return true;
}

// x = 2^k * (1 + f), 1 + f in [sqrt(1/2), sqrt(2)); x finite and positive.
double splitLog(double x, DD& l) {
    int k = exponentOf(x);
    double m = scaled(x, -k);
    if (m < 0x1.6a09e667f3bcdp-1) {
        m *= 2.0;
        --k;
    }
    l = log1pKernel(m - 1.0);  // exact: m is within a factor of 2 of 1
    return k;
}

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < kTiny) return x;
    const Reduced rd = reduce(x);
    switch (rd.quadrant) {
        case 0:
            return sum(sinKernel(rd.r));
        case 1:
            return sum(cosKernel(rd.r));
        case 2:
            return -sum(sinKernel(rd.r));
        default:
            return -sum(cosKernel(rd.r));
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < kTiny) return 1.0;
    const Reduced rd = reduce(x);
    switch (rd.quadrant) {
        case 0:
            return sum(cosKernel(rd.r));
        case 1:
            return -sum(sinKernel(rd.r));
        case 2:
            return -sum(cosKernel(rd.r));
        default:
            return sum(sinKernel(rd.r));
    }
}

void sincos(double x, double& sine, double& cosine) {
    if (!std::isfinite(x)) {
        sine = cosine = kNaN;
        return;
    }
    if (std::fabs(x) < kTiny) {
        sine = x;
        cosine = 1.0;
        return;
    }
    const Reduced rd = reduce(x);
    const double s = sum(sinKernel(rd.r)), c = sum(cosKernel(rd.r));
    switch (rd.quadrant) {
        case 0:
            sine = s, cosine = c;
            break;
        case 1:
            sine = c, cosine = -s;
            break;
        case 2:
            sine = -s, cosine = -c;
            break;
        default:
            sine = -c, cosine = s;
            break;
    }
}

double tan(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < kTiny) return x;
    const Reduced rd = reduce(x);
    const DD s = sinKernel(rd.r), c = cosKernel(rd.r);
    return (rd.quadrant & 1) ? -sum(ddDiv(c, s)) : sum(ddDiv(s, c));
}

double asin(double x) {
    const double ax = std::fabs(x);
    if (!(ax <= 1.0)) return kNaN;
    if (ax < kTiny) return x;
    const DD a = atanOfRatio({ax, 0.0}, ddSqrt(oneMinusSquare(ax)));
    return std::copysign(sum(a), x);
}

double acos(double x) {
    const double ax = std::fabs(x);
    if (!(ax <= 1.0)) return kNaN;
    DD a = atanOfRatio(ddSqrt(oneMinusSquare(ax)), {ax, 0.0});
    if (x < 0) a = ddSubFrom(kPi, a);
    return sum(a);
}

double atan(double x) {
    const double ax = std::fabs(x);
    if (x != x) return kNaN;
    if (ax < kTiny) return x;
    if (ax == kInf) return std::copysign(kPio2.hi, x);
    const DD a = atanOfRatio({ax, 0.0}, {1.0, 0.0});
    return std::copysign(sum(a), x);
}

double atan2(double y, double x) {
    if (x != x || y != y) return kNaN;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool left = std::signbit(x);
    DD a;
    if (ay == 0.0) {
        a = left ? kPi : DD{0.0, 0.0};
    } else if (ax == 0.0) {
        a = kPio2;
    } else if (ax == kInf) {
        a = ay == kInf ? (left ? kThreePio4 : kAtanEighths[8]) : (left ? kPi : DD{0.0, 0.0});
    } else if (ay == kInf) {
        a = kPio2;
    } else {
        a = atanOfRatio({ay, 0.0}, {ax, 0.0});
        if (left) a = ddSubFrom(kPi, a);
    }
    return std::copysign(sum(a), y);
}

double hypot(double x, double y) {
    double a = std::fabs(x), b = std::fabs(y);
    if (a == kInf || b == kInf) return kInf;
    if (a != a || b != b) return kNaN;
    if (a < b) std::swap(a, b);
    // Beyond this ratio b^2 / 2a is below half of a's last bit.
    if (b == 0.0 || b < a * 0x1p-54) return a;
    // Scale into [1/2, 1) so the squares neither overflow nor underflow.
    const int e = exponentOf(a);
    a = scaled(a, -e);
    b = scaled(b, -e);
    const DD a2 = twoProd(a, a), b2 = twoProd(b, b);
    DD s = twoSum(a2.hi, b2.hi);
    s.lo += a2.lo + b2.lo;
    const DD r = ddSqrt(s);
    return scaled(sum(r), e);
}

double exp(double x) {
    if (x != x) return kNaN;
    if (x > 0x1.62e42fefa39efp+9) return kInf;  // past log(largest double)
    if (x < -0x1.74910d52d3052p+9) return 0.0;  // below log(smallest subnormal / 2)
    if (std::fabs(x) < 0x1p-54) return 1.0 + x;
    const double n = roundToNearest(x * kInvLn2.hi);
    const double hi = x - n * kLn2Hi;  // exact
    return scaled(expKernel(twoSum(hi, -n * kLn2Lo)), static_cast<int>(n));
}

double exp2(double x) {
    if (x != x) return kNaN;
    if (x >= 1024.0) return kInf;
    if (x < -1075.0) return 0.0;
    const double n = roundToNearest(x);
    const double f = x - n;  // exact
    DD r = twoProd(f, kLn2.hi);
    r = fastTwoSum(r.hi, r.lo + f * kLn2.lo);
    return scaled(expKernel(r), static_cast<int>(n));
}

double log(double x) {
    double special = 0.0;
    if (logOfSpecial(x, special)) return special;
    DD l;
    const double k = splitLog(x, l);
    const DD s = twoSum(k * kLn2Hi, l.hi);
    return s.hi + (s.lo + (l.lo + k * kLn2Lo));
}

double log2(double x) {
    double special = 0.0;
    if (logOfSpecial(x, special)) return special;
    DD l;
    const double k = splitLog(x, l);
    DD p = twoProd(l.hi, kInvLn2.hi);
    p.lo += l.hi * kInvLn2.lo + l.lo * kInvLn2.hi;
    const DD s = twoSum(k, p.hi);
    return s.hi + (s.lo + p.lo);
}

// The float versions round the double result once more, off by a bit only when the exact value
// lies within about 2^-29 of a float's last bit from a halfway point. A NaN is made a float NaN
// here rather than converted, for the same reason as kNaN.
namespace {
float toFloat(double v) { return v == v ? static_cast<float>(v) : std::numeric_limits<float>::quiet_NaN(); }
}  // namespace

float sin(float x) { return toFloat(sin(static_cast<double>(x))); }
float cos(float x) { return toFloat(cos(static_cast<double>(x))); }
float tan(float x) { return toFloat(tan(static_cast<double>(x))); }
float asin(float x) { return toFloat(asin(static_cast<double>(x))); }
float acos(float x) { return toFloat(acos(static_cast<double>(x))); }
float atan(float x) { return toFloat(atan(static_cast<double>(x))); }
float atan2(float y, float x) { return toFloat(atan2(static_cast<double>(y), static_cast<double>(x))); }
float hypot(float x, float y) { return toFloat(hypot(static_cast<double>(x), static_cast<double>(y))); }
float exp(float x) { return toFloat(exp(static_cast<double>(x))); }
float exp2(float x) { return toFloat(exp2(static_cast<double>(x))); }
float log(float x) { return toFloat(log(static_cast<double>(x))); }
float log2(float x) { return toFloat(log2(static_cast<double>(x))); }

float pow(float x, float y) {
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (x != x || y != y) return std::numeric_limits<float>::quiet_NaN();
    const double dx = x, dy = y;
    const double ax = std::fabs(dx);
    if (std::fabs(dy) == kInf) {
        if (ax == 1.0) return 1.0f;  // only -1 is left: (-1)^inf
        return (ax < 1.0) == (dy < 0) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    // The parity of an integral y decides the sign of a negative base; floats of 2^24 and more are even.
    const bool even = std::fabs(dy) >= 0x1p24 || roundToNearest(0.5 * dy) == 0.5 * dy;
    const bool integral = even || roundToNearest(dy) == dy;
    const bool odd = integral && !even;
    const bool negative = std::signbit(dx) && odd;
    if (ax == 0.0 || ax == kInf) {
        const bool big = (ax == kInf) == (dy > 0);
        const float r = big ? std::numeric_limits<float>::infinity() : 0.0f;
        return negative ? -r : r;
    }
    if (dx < 0 && !integral) return std::numeric_limits<float>::quiet_NaN();
    // |y log2 |x|| stays below 2^137, so the product is finite; exp2 saturates past the float range.
    const double r = exp2(dy * log2(ax));
    return toFloat(negative ? -r : r);
}

}  // namespace qf
