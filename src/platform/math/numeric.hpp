#pragma once

// Scalar helpers whose exact semantics game code depends on (clamping, rounding, text formatting).

#include <cstddef>
#include <cstdint>
#include <string>

namespace qf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t is clamped to [0, 1].
constexpr float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }

// Eased interpolation from a to b: t clamped to [0, 1], then shaped by 3t^2 - 2t^3.
constexpr float smoothStep(float a, float b, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return a + (b - a) * t;
}

// Steps from current towards target by at most maxDelta and never passes it.
constexpr float moveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if ((d < 0 ? -d : d) <= maxDelta) return target;
    return current + (d < 0 ? -maxDelta : maxDelta);
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// t wrapped into [0, length); 0 when length <= 0.
float repeat(float t, float length);

// Rises from 0 to length and falls back to 0, every 2 * length; 0 when length <= 0.
float pingPong(float t, float length);

// Shortest signed difference from current to target angle, in degrees within (-180, 180].
float deltaAngle(float current, float target);

// moveTowards for angles in degrees: takes the short way round and lands exactly on target.
float moveTowardsAngle(float current, float target, float maxDelta);

// Relative comparison (1e-6 of the larger magnitude), with a tiny floor so 0 == 0.
bool approximately(float a, float b);

// Halves go to the even integer (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), independent of the FPU rounding mode.
// Results outside the int range saturate; NaN gives 0. Same for floorToInt and ceilToInt.
int roundToInt(float v);
int floorToInt(float v);
int ceilToInt(float v);

// 32-bit two's complement wrap-around: sums and products of game counters wrap rather than overflow.
constexpr int wrapToInt(int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }
constexpr int wrappingAdd(int a, int b) { return wrapToInt(int64_t(a) + b); }
constexpr int wrappingMul(int a, int b) { return wrapToInt(int64_t(a) * b); }
// Held at the int range's ends instead: for stored balances, which must never turn negative.
constexpr int saturateToInt(int64_t v) {
    return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
constexpr int saturatingAdd(int a, int b) { return saturateToInt(int64_t(a) + b); }
constexpr int saturatingMul(int a, int b) { return saturateToInt(int64_t(a) * b); }

// Plain decimal digits with a leading '-' for negatives and no group separators.
std::string formatInt(int64_t v);

// Allocation-free formatInt for per-frame text: writes the digits and a terminating NUL into buf
// and returns the number of characters (without the NUL). When cap is too small nothing but an
// empty string is written and -1 is returned.
int formatIntTo(char* buf, size_t cap, int64_t v);

// Fixed-point text with `decimals` digits after the point (0..20; out-of-range values are clamped).
// Halves round away from zero, judged on the exact binary value: 2.5 -> "3", -2.5 -> "-3", while 2.675
// (stored as 2.67499...) gives "2.67" with two decimals. A result of zero never carries a '-'.
// Non-finite values give "NaN", "Infinity" or "-Infinity".
std::string formatFixed(double v, int decimals);
inline std::string formatF0(double v) { return formatFixed(v, 0); }

}  // namespace qf
