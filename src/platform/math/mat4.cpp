/*
 * Builds, multiplies, applies and inverts the matrices that take points from model space through
 * view space to clip space. The builders start from a default Mat4, the identity, and overwrite
 * only the entries that differ, with translation in m[12] to m[14]. rotation() is the base of
 * trs() and view(), and lookAt() goes through view(). Nothing is shared between calls, and results
 * come back by value.
 */
#include "platform/math/mat4.hpp"

#include <cmath>

#include "platform/math/fmath.hpp"

namespace qf {

Mat4 operator*(const Mat4& a, const Mat4& b) {
    // A separate result lets a or b be the matrix the caller then assigns to, since both are still
    // read while r fills.
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    }
    return r;
}

Vec4 operator*(const Mat4& a, Vec4 v) {
    const float* m = a.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Mat4 Mat4::translation(Vec3 pos) {
    Mat4 r;
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // Columns are the rotated basis vectors.
    Vec3 cx = q * Vec3::right(), cy = q * Vec3::up(), cz = q * Vec3::forward();
    Mat4 r;
    r.m[0] = cx.x;
    r.m[1] = cx.y;
    r.m[2] = cx.z;
    r.m[4] = cy.x;
    r.m[5] = cy.y;
    r.m[6] = cy.z;
    r.m[8] = cz.x;
    r.m[9] = cz.y;
    r.m[10] = cz.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::trs(Vec3 pos, Quat rot, Vec3 scale) {
    Mat4 r = rotation(rot);
    for (int i = 0; i < 3; ++i) {
        // Scaling whole columns, not rows, makes the scale act before the rotation, along the
        // object's own axes.
        r.m[0 + i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Mat4 Mat4::view(Vec3 pos, Quat rot) {
    // Inverse of a rigid placement: rotate by the conjugate, then undo the position.
    Quat inv = qf::inverse(normalized(rot));
    Mat4 r = rotation(inv);
    // The position is rotated too, because p' = inv * (p - pos). An unrotated camera at (0, 0, -5)
    // gets t = (0, 0, 5), so the world origin lies 5 ahead of it.
    Vec3 t = inv * (-pos);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::lookAt(Vec3 eye, Vec3 target, Vec3 up) { return view(eye, Quat::lookRotation(target - eye, up)); }

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float near, float far) {
    float f = 1.0f / qf::tan(fovYDegrees * 0.5f * 3.14159265358979323846f / 180.0f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With near 1 and far 3 this is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3
    // / 3 = 1. far must differ from near.
    r.m[10] = (far + near) / (far - near);
    r.m[11] = 1.0f;  // clip w = +z: the camera looks along +Z
    r.m[14] = -2.0f * far * near / (far - near);
    // Clears the identity's 1, which would otherwise make clip w equal z + 1.
    r.m[15] = 0.0f;
    return r;
}

Mat4 Mat4::ortho(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = 2.0f / (far - near);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(far + near) / (far - near);
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    Vec4 v = *this * Vec4{p.x, p.y, p.z, 1.0f};
    // A w of 0, such as a point level with a perspective camera (view z = 0), skips the divide and
    // returns the raw clip coordinates.
    if (v.w != 1.0f && v.w != 0.0f) return {v.x / v.w, v.y / v.w, v.z / v.w};
    return {v.x, v.y, v.z};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion via 2x2 sub-determinants, in double so near-singular camera matrices
    // (large far planes) keep their precision.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    // The s terms are 2x2 minors of the first two columns, the c terms of the last two. Products
    // of two floats are exact in double, so only the subtractions round.
    double s0 = a[0] * a[5] - a[4] * a[1];
    double s1 = a[0] * a[6] - a[4] * a[2];
    double s2 = a[0] * a[7] - a[4] * a[3];
    double s3 = a[1] * a[6] - a[5] * a[2];
    double s4 = a[1] * a[7] - a[5] * a[3];
    double s5 = a[2] * a[7] - a[6] * a[3];
    double c5 = a[10] * a[15] - a[14] * a[11];
    double c4 = a[9] * a[15] - a[13] * a[11];
    double c3 = a[9] * a[14] - a[13] * a[10];
    double c2 = a[8] * a[15] - a[12] * a[11];
    double c1 = a[8] * a[14] - a[12] * a[10];
    double c0 = a[8] * a[13] - a[12] * a[9];
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The cutoff is absolute and depends on scale: a uniform scale of 1e-11 has determinant 1e-33
    // and yields the identity.
    if (std::fabs(det) < 1e-30) return Mat4{};
    double k = 1.0 / det;
    double b[16];
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(b[i]);
    return r;
}

bool approxEqual(const Mat4& a, const Mat4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // A difference equal to tolerance passes. Near 1000 adjacent floats are about 6e-5 apart,
        // so large translations need more than the default.
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) return false;
    }
    return true;
}

}  // namespace qf
