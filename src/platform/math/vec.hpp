/*
 * Supplies float vector arithmetic as plain values passed by copy, with free functions layered on
 * top. dot feeds sqrLength, which feeds length, the comparisons and normalized, so a change to dot
 * reaches all of them. Degenerate input raises no error: small thresholds turn it into a zero
 * vector, a zero angle or the target itself. Functions that need a square root or an arc cosine
 * are inline, and the others are constexpr.
 */
#pragma once

// Small fixed-size float vectors. World space is left-handed: +X right, +Y up, +Z forward.

#include <algorithm>
#include <cmath>

#include "platform/math/fmath.hpp"

namespace qf {

// Below this length a vector counts as having no direction.
inline constexpr float kVecNormalizeEpsilon = 1e-5f;
// Vectors compare equal when the squared length of their difference is below this.
inline constexpr float kVecEqualSqrEpsilon = 1e-10f;

// The type must stay an aggregate, because the functions below build results as {x, y}. The
// default member values make Vec2{} the zero vector, which normalized and project return for input
// without a direction.
struct Vec2 {
    float x = 0, y = 0;

    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 down() { return {0, -1}; }
    static constexpr Vec2 right() { return {1, 0}; }
    static constexpr Vec2 left() { return {-1, 0}; }

    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // s is a copy, so v /= v.x divides both components by the old x: {2, 4} becomes {1, 2}. With a
    // reference, x would already be 1 when y is divided. A zero s gives infinities or NaN.
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

// w defaults to 0 here, whereas Quat defaults it to 1: Vec4{} is the zero vector, Quat{} the
// identity rotation.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;

    static constexpr Vec4 zero() { return {0, 0, 0, 0}; }
    static constexpr Vec4 one() { return {1, 1, 1, 1}; }

    constexpr Vec4& operator+=(Vec4 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vec4& operator-=(Vec4 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vec4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
};

// ---- arithmetic ----

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(float s, Vec2 a) { return a * s; }
constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

constexpr Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vec4 operator-(Vec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
constexpr Vec4 operator*(float s, Vec4 a) { return a * s; }
constexpr Vec4 operator/(Vec4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }

// Component-wise product.
constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr Vec4 scale(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The usual component formula; in our left-handed space cross(up, forward) == right.
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Needs no root, so prefer it for comparing lengths. Squaring narrows the range: a component above
// about 1.8e19 overflows to infinity, and length overflows with it.
constexpr float sqrLength(Vec2 a) { return dot(a, a); }
constexpr float sqrLength(Vec3 a) { return dot(a, a); }
constexpr float sqrLength(Vec4 a) { return dot(a, a); }
inline float length(Vec2 a) { return std::sqrt(sqrLength(a)); }
inline float length(Vec3 a) { return std::sqrt(sqrLength(a)); }
inline float length(Vec4 a) { return std::sqrt(sqrLength(a)); }
inline float distance(Vec2 a, Vec2 b) { return length(a - b); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }

// Approximate equality: the squared length of the difference is below kVecEqualSqrEpsilon (1e-10),
// so vectors built along different float paths still compare equal. Not transitive.
constexpr bool operator==(Vec2 a, Vec2 b) { return sqrLength(a - b) < kVecEqualSqrEpsilon; }
// The tolerance is an absolute distance of 1e-5, not a relative one. A gap of 5e-6 squares to
// 2.5e-11 and counts as equal; 2e-5 squares to 4e-10 and does not. Near coordinate 1000
// neighbouring floats are already about 6e-5 apart, so there it amounts to exact comparison.
constexpr bool operator==(Vec3 a, Vec3 b) { return sqrLength(a - b) < kVecEqualSqrEpsilon; }
constexpr bool operator==(Vec4 a, Vec4 b) { return sqrLength(a - b) < kVecEqualSqrEpsilon; }

// Unit vector in the same direction, or the zero vector when the length is below 1e-5.
inline Vec2 normalized(Vec2 a) {
    float len = length(a);
    // The test comes before the division so that a zero length cannot produce 0 / 0. {3, 4} has
    // length 5 and gives {0.6, 0.8}.
    return len < kVecNormalizeEpsilon ? Vec2{} : a / len;
}
// Callers such as Quat::lookRotation detect a missing direction by testing the result's squared
// length against exactly 0, so the fallback must be a true zero vector.
inline Vec3 normalized(Vec3 a) {
    float len = length(a);
    return len < kVecNormalizeEpsilon ? Vec3{} : a / len;
}
inline Vec4 normalized(Vec4 a) {
    float len = length(a);
    return len < kVecNormalizeEpsilon ? Vec4{} : a / len;
}

// ---- interpolation and motion ----

constexpr Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
// t outside [0, 1] extrapolates: from 2 to 6 with t = 1.5 gives 8. With t = 1 the result can still
// differ from b by rounding, because b - a is rounded first.
constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
constexpr Vec4 lerpUnclamped(Vec4 a, Vec4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
// t is clamped to [0, 1].
constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }
constexpr Vec4 lerp(Vec4 a, Vec4 b, float t) { return lerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f)); }

// Steps from current towards target by at most maxStep and never passes it.
// A negative maxStep moves away from the target.
inline Vec2 moveTowards(Vec2 current, Vec2 target, float maxStep) {
    Vec2 d = target - current;
    float dist = length(d);
    // Returning target itself makes arrival exact, with no rounding left over. The second test
    // matters for a negative maxStep when already on the target: 0 <= -1 is false, and the
    // division below would be 0 / 0.
    if (dist <= maxStep || dist == 0.0f) return target;
    return current + d / dist * maxStep;
}
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float dist = length(d);
    if (dist <= maxStep || dist == 0.0f) return target;
    // d / dist is the unit direction. Going from the origin to {3, 4, 0} with maxStep 2 gives
    // {1.2, 1.6, 0}; with maxStep -1 it gives {-0.6, -0.8, 0}.
    return current + d / dist * maxStep;
}

// Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
inline float angleBetween(Vec2 a, Vec2 b) {
    // One root of the product replaces two separate lengths. The threshold below therefore applies
    // to the product of both lengths, not to each vector.
    float denom = std::sqrt(sqrLength(a) * sqrLength(b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient of parallel vectors just past 1, where the arc cosine is
    // undefined, hence the clamp. The factor is 180 / pi: perpendicular vectors give pi / 2, so
    // 90.
    return qf::acos(std::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * 57.29577951308232f;
}
inline float angleBetween(Vec3 a, Vec3 b) {
    float denom = std::sqrt(sqrLength(a) * sqrLength(b));
    if (denom < 1e-15f) return 0.0f;
    return qf::acos(std::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * 57.29577951308232f;
}

// Projection of v onto the line along onto; zero when onto is (nearly) zero.
constexpr Vec3 project(Vec3 v, Vec3 onto) {
    // Dividing by the squared length means onto need not be unit length, and no root is required.
    // Projecting {3, 4, 0} onto {2, 0, 0} gives 6 / 4 = 1.5 and so {3, 0, 0}. The threshold is on
    // the squared length, so it corresponds to a length of about 3e-8, far below
    // kVecNormalizeEpsilon.
    float sq = sqrLength(onto);
    return sq < 1e-15f ? Vec3{} : onto * (dot(v, onto) / sq);
}
constexpr Vec2 project(Vec2 v, Vec2 onto) {
    float sq = sqrLength(onto);
    return sq < 1e-15f ? Vec2{} : onto * (dot(v, onto) / sq);
}

// Mirror v off the plane with the given (unit) normal.
constexpr Vec3 reflect(Vec3 v, Vec3 normal) { return v - normal * (2.0f * dot(v, normal)); }
// The normal's length enters twice, so a non-unit normal scales the correction by its square. {1,
// -1} off {0, 1} has dot -1 and gives {1, 1}. A flipped normal gives the same result, as both
// signs cancel.
constexpr Vec2 reflect(Vec2 v, Vec2 normal) { return v - normal * (2.0f * dot(v, normal)); }

constexpr Vec3 toVec3(Vec2 v, float z = 0.0f) { return {v.x, v.y, z}; }
// Drops z and keeps x and y, so this is the upright plane, not the X-Z ground plane. It undoes
// toVec3 for any z.
constexpr Vec2 toVec2(Vec3 v) { return {v.x, v.y}; }

}  // namespace qf
