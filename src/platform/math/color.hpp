#pragma once

// Linear RGBA colour with float channels, nominally in [0, 1] (not clamped by arithmetic).

#include <optional>
#include <string>
#include <string_view>

namespace qf {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Parses "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; the '#' may be left out).
    // Missing alpha means opaque. Anything else gives no value.
    static std::optional<Color> fromHex(std::string_view text);
};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Component-wise product (tinting).
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
constexpr Color operator*(float s, Color x) { return x * s; }
constexpr Color operator/(Color x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }

// Approximately equal, with the same rule as vectors: squared difference below 1e-10.
constexpr bool operator==(Color x, Color y) {
    Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

constexpr Color lerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// t is clamped to [0, 1].
constexpr Color lerp(Color x, Color y, float t) { return lerpUnclamped(x, y, t < 0 ? 0.0f : (t > 1 ? 1.0f : t)); }

// "#RRGGBBAA" in upper case; channels are clamped to [0, 1] and rounded to the nearest of 0..255.
std::string toHex(Color c);

}  // namespace qf
