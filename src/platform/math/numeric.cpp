#include "platform/math/numeric.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qf {

float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Float error can land exactly on length (or a hair below 0) for values just under a multiple.
    return r >= length || r < 0.0f ? 0.0f : r;
}

float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

bool approximately(float a, float b) {
    float scale = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(1e-6f * scale, 1e-38f);
}

namespace {

int saturateToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

int roundToInt(float v) {
    // Done by hand rather than with nearbyint so the result never depends on the rounding mode.
    double d = v;
    double f = std::floor(d);
    double frac = d - f;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    return saturateToInt(f);
}

int floorToInt(float v) { return saturateToInt(std::floor(static_cast<double>(v))); }
int ceilToInt(float v) { return saturateToInt(std::ceil(static_cast<double>(v))); }

int formatIntTo(char* buf, size_t cap, int64_t v) {
    // Work on the magnitude as unsigned so INT64_MIN needs no special case.
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    if (v < 0) tmp[n++] = '-';
    if (cap < static_cast<size_t>(n) + 1) {
        if (cap > 0) buf[0] = '\0';
        return -1;
    }
    for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
    buf[n] = '\0';
    return n;
}

std::string formatInt(int64_t v) {
    char buf[24];
    int n = formatIntTo(buf, sizeof buf, v);
    return std::string(buf, static_cast<size_t>(n));
}

std::string formatFixed(double v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20;

    // Every finite double has at most 1074 fractional binary digits, hence at most 1074 decimal ones,
    // so printing 1100 decimals is exact; rounding is then decided on the true digits, not the
    // library's ties-to-even.
    constexpr int kExact = 1100;
    char full[309 + 2 + kExact + 8];
    int len = std::snprintf(full, sizeof full, "%.*f", kExact, std::fabs(v));
    if (len <= 0 || static_cast<size_t>(len) >= sizeof full) return "NaN";

    int point = 0;
    while (full[point] != '.') ++point;
    int keep = point + 1 + decimals;  // index just past the last kept digit
    bool roundUp = full[keep] >= '5';

    std::string digits(full, full + (decimals == 0 ? point : keep));
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '.') continue;
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0) digits.insert(digits.begin(), '1');
    }

    bool allZero = digits.find_first_not_of("0.") == std::string::npos;
    if (v < 0 && !allZero) digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace qf
