#include "platform/math/quat.hpp"

#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/math/numeric.hpp"

namespace qf {

namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// Wraps into [0, 360).
float wrapDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    // Float noise just below 0 would otherwise read as ~360 and make angle-lerping code turn the
    // long way round; snapping within 1e-4 degrees also turns -0 into +0.
    if (r < 1e-4 || r > 360.0 - 1e-4) return 0.0f;
    return static_cast<float>(r);
}

Quat negated(Quat q) { return {-q.x, -q.y, -q.z, -q.w}; }

// Quaternion of the rotation whose matrix has columns r, u, f (all unit and orthogonal).
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Branch on the largest diagonal term so the square root never sees a tiny argument.
    float m00 = r.x, m11 = u.y, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return normalized(q);
}

}  // namespace

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = normalized(axis);
    if (sqrLength(n) == 0.0f) return identity();
    double half = degrees * kDegToRadD * 0.5;
    float s = static_cast<float>(qf::sin(half));
    return {n.x * s, n.y * s, n.z * s, static_cast<float>(qf::cos(half))};
}

Quat Quat::fromEuler(Vec3 degrees) {
    // Expanded qY * qX * qZ in double so round trips through toEuler stay tight.
    double hx = degrees.x * kDegToRadD * 0.5, hy = degrees.y * kDegToRadD * 0.5, hz = degrees.z * kDegToRadD * 0.5;
    double sx, cx, sy, cy, sz, cz;
    qf::sincos(hx, sx, cx);
    qf::sincos(hy, sy, cy);
    qf::sincos(hz, sz, cz);
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

namespace {
enum EulerPart { kEulerX = 1, kEulerYZ = 2 };

Vec3 eulerParts(Quat in, int parts) {
    Quat q = normalized(in);
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Entries of the rotation matrix R = Ry(ay) * Rx(ax) * Rz(az) that the angles are read from.
    double r00 = 1.0 - 2.0 * (y * y + z * z), r01 = 2.0 * (x * y - w * z);
    double r10 = 2.0 * (x * y + w * z), r11 = 1.0 - 2.0 * (x * x + z * z), r12 = 2.0 * (y * z - w * x);
    double r20 = 2.0 * (x * z - w * y), r21 = 2.0 * (y * z + w * x);

    // R12 = -sin(ax) and (R10, R11) = cos(ax) * (sin, cos)(az); atan2 keeps ax accurate near +-90.
    double sinX = -r12;
    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    Vec3 out{};
    if (parts & kEulerX) out.x = wrapDegrees(qf::atan2(sinX, cosX) * kRadToDegD);
    if (!(parts & kEulerYZ)) return out;
    // At gimbal lock az and ay turn about the same axis and (R10, R11) is only float noise: put the
    // whole turn into ay. Just beside the lock this costs at most cosX * 180 degrees of rotation.
    double az = cosX < 2e-5 ? 0.0 : qf::atan2(r10, r11);
    // ay comes from the combination of ay and az that the matrix pins down well on this side of the
    // lock: R00 + R21 = (1 + sin ax) cos(ay - az), R01 - R20 = (1 + sin ax) sin(ay - az), and with
    // (1 - sin ax) for ay + az. Reading ay on its own would divide float noise by cos(ax).
    double ay = sinX >= 0.0 ? qf::atan2(r01 - r20, r00 + r21) + az : qf::atan2(-(r01 + r20), r00 - r21) - az;
    out.y = wrapDegrees(ay * kRadToDegD);
    out.z = wrapDegrees(az * kRadToDegD);
    return out;
}
}  // namespace

Vec3 toEuler(Quat q) { return eulerParts(q, kEulerX | kEulerYZ); }
float eulerX(Quat q) { return eulerParts(q, kEulerX).x; }
Vec3 eulerYZ(Quat q) { return eulerParts(q, kEulerYZ); }

Quat normalized(Quat q) {
    float len = std::sqrt(dot(q, q));
    if (len < 1e-8f) return Quat::identity();
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quat inverse(Quat q) {
    float sq = dot(q, q);
    if (sq < 1e-16f) return Quat::identity();
    return {-q.x / sq, -q.y / sq, -q.z / sq, q.w / sq};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = normalized(forward);
    if (sqrLength(f) == 0.0f) return identity();
    Vec3 r = normalized(cross(up, f));
    if (sqrLength(r) == 0.0f) return fromToRotation(Vec3::forward(), f);
    Vec3 u = cross(f, r);
    return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = normalized(from), b = normalized(to);
    if (sqrLength(a) == 0.0f || sqrLength(b) == 0.0f) return identity();
    float d = dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: any perpendicular axis works; pick one that is not parallel to a.
        Vec3 axis = cross(Vec3::right(), a);
        if (sqrLength(axis) < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    return normalized(Quat{c.x, c.y, c.z, 1.0f + d});
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {
        b = negated(b);
        d = -d;
    }
    // Nearly the same rotation: sin(theta) is too small to divide by, and linear is exact enough.
    if (d > 0.9995f) {
        return normalized(
            Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    double theta = qf::acos(static_cast<double>(d));
    double s = qf::sin(theta);
    float wa = static_cast<float>(qf::sin((1.0 - t) * theta) / s);
    float wb = static_cast<float>(qf::sin(t * theta) / s);
    return normalized(Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat nlerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    if (dot(a, b) < 0.0f) b = negated(b);
    return normalized(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float angleBetween(Quat a, Quat b) {
    // atan2 of the relative rotation's parts stays accurate for tiny angles, where acos(dot) does not.
    Quat rel = inverse(normalized(a)) * normalized(b);
    double v = std::sqrt(static_cast<double>(rel.x) * rel.x + static_cast<double>(rel.y) * rel.y +
                         static_cast<double>(rel.z) * rel.z);
    return static_cast<float>(2.0 * qf::atan2(v, std::fabs(static_cast<double>(rel.w))) * kRadToDegD);
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = angleBetween(from, to);
    if (angle == 0.0f) return to;
    if (maxDegrees <= 0.0f) return from;
    if (maxDegrees >= angle) return to;
    return slerpUnclamped(from, to, maxDegrees / angle);
}

}  // namespace qf
