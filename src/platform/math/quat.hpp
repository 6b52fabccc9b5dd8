#pragma once

// Unit quaternions for rotations in our left-handed, Y-up, Z-forward world. A positive angle about an
// axis turns clockwise when looking along that axis: about +Y, +Z turns towards +X; about +X, +Z turns
// towards -Y (pitch down).

#include "platform/math/vec.hpp"

namespace qf {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Rotation by `degrees` about `axis` (need not be unit length); identity for a zero axis.
    static Quat angleAxis(float degrees, Vec3 axis);

    // Euler angles in degrees, applied Z first, then X, then Y: q = qY * qX * qZ.
    static Quat fromEuler(Vec3 degrees);
    static Quat fromEuler(float x, float y, float z) { return fromEuler(Vec3{x, y, z}); }

    // Rotation whose +Z points along `forward`, with its +Y as close to `up` as possible. Identity for
    // a zero forward; when forward is parallel to up, the shortest turn from +Z to forward.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    // Shortest rotation turning direction `from` into direction `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);
};

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Approximate equality: same rotation up to sign, |dot| > 1 - 1e-6.
constexpr bool operator==(Quat a, Quat b) {
    float d = dot(a, b);
    return (d < 0 ? -d : d) > 1.0f - 1e-6f;
}

// Composition: (a * b) applies b first, then a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v (q is assumed unit length).
constexpr Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

// Unit quaternion in the same direction; identity when (nearly) zero.
Quat normalized(Quat q);

// Inverse rotation; for unit quaternions this is the conjugate.
Quat inverse(Quat q);

// Euler angles in degrees (each in [0, 360)) such that fromEuler(toEuler(q)) == q. At gimbal lock
// (x = 90 or 270) the whole turn about the vertical is put into y and z is 0.
Vec3 toEuler(Quat q);
// toEuler(q).x alone, and toEuler(q) with x left at 0: the same bits for less of the work.
float eulerX(Quat q);
Vec3 eulerYZ(Quat q);

// Spherical interpolation along the shortest path, t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
Quat slerpUnclamped(Quat a, Quat b, float t);

// Normalised linear interpolation along the shortest path, t clamped to [0, 1]; cheaper than slerp.
Quat nlerp(Quat a, Quat b, float t);

// Angle in degrees, [0, 180], of the rotation that takes a to b.
float angleBetween(Quat a, Quat b);

// Turns from towards to by at most maxDegrees, never passing to; a step <= 0 returns from.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace qf
