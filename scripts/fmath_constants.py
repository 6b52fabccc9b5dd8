#!/usr/bin/env python3
"""Prints the constants of src/platform/math/fmath.cpp, computed at 1500 bits with mpmath.

Every value is written as a hexadecimal literal, so no compiler's decimal parsing is involved.
"""
import mpmath

mpmath.mp.prec = 1500


def d(v):
    return float(v).hex()


def split(v, bits):
    """The leading `bits` significant bits of v, as an exactly representable double."""
    m, e = mpmath.frexp(v)
    hi = mpmath.floor(m * 2**bits) / 2**bits
    return mpmath.ldexp(hi, e)


def hi_lo(v):
    hi = mpmath.mpf(float(v))
    return d(hi), d(v - hi)


pi = mpmath.pi
pio2 = pi / 2

print("// pi/2 in pieces of 33 bits (so n * piece is exact for |n| < 2^20) and a last rounded one.")
rest = pio2
for i in range(3):
    p = split(rest, 33)
    print(f"constexpr double kPio2Part{i + 1} = {d(p)};")
    rest -= p
print(f"constexpr double kPio2Part4 = {d(rest)};")
print(f"constexpr double kTwoOverPi = {d(2 / pi)};")
print("constexpr DD kPio2 = {%s, %s};" % hi_lo(pio2))
print("constexpr DD kThreePio4 = {%s, %s};" % hi_lo(3 * pi / 4))
print("constexpr DD kPi = {%s, %s};" % hi_lo(pi))

ln2 = mpmath.log(2)
ln2_42 = split(ln2, 42)
print("// ln 2 with 42 bits, so k * kLn2Hi is exact for |k| < 2^11, and the rest.")
print(f"constexpr double kLn2Hi = {d(ln2_42)};")
print(f"constexpr double kLn2Lo = {d(ln2 - ln2_42)};")
print("constexpr DD kLn2 = {%s, %s};" % hi_lo(ln2))
print("constexpr DD kInvLn2 = {%s, %s};" % hi_lo(1 / ln2))

print("// atan(k / 8) for k = 0..8.")
print("constexpr DD kAtanEighths[9] = {")
for k in range(9):
    print("    {%s, %s}," % hi_lo(mpmath.atan(mpmath.mpf(k) / 8)))
print("};")

print("// Bits of 2/pi after the binary point, 32 to a word, most significant first.")
words = 40
bits = mpmath.floor((2 / pi) * mpmath.mpf(2) ** (32 * words))
ints = []
b = int(bits)
for i in range(words):
    ints.append((b >> (32 * (words - 1 - i))) & 0xFFFFFFFF)
print(f"constexpr std::uint32_t kTwoOverPiBits[{words}] = {{")
for i in range(0, words, 6):
    print("    " + ", ".join("0x%08x" % w for w in ints[i:i + 6]) + ",")
print("};")

print("// Taylor coefficients.")
f = mpmath.factorial
print("constexpr double kSin[8] = {" + ", ".join(d((-1) ** (k + 1) / f(2 * k + 3)) for k in range(8)) + "};  // r^3 .. r^17")
print("constexpr double kCos[7] = {" + ", ".join(d((-1) ** k / f(2 * k + 4)) for k in range(7)) + "};  // r^4 .. r^16")
print("constexpr double kExp[13] = {" + ", ".join(d(1 / f(k + 2)) for k in range(13)) + "};  // r^2 .. r^14")
print("constexpr double kAtan[6] = {" + ", ".join(d(mpmath.mpf((-1) ** (k + 1)) / (2 * k + 3)) for k in range(6)) + "};  // u^3 .. u^13")
print("constexpr double kAtanh[10] = {" + ", ".join(d(mpmath.mpf(2) / (2 * k + 3)) for k in range(10)) + "};  // 2 s^3 / 3 .. 2 s^21 / 21, over s")
