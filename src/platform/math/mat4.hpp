#pragma once

// 4x4 float matrix for rendering, column-major (m[col * 4 + row]) so it uploads to GL unchanged.
// Vectors are columns: p' = M * p, and (A * B) applies B first.
//
// Camera convention: view space keeps the world's left-handed axes (+X right, +Y up, +Z forward, the
// camera looking along +Z). GL's normalised device space is also x right, y up, depth growing into the
// screen, so perspective() and ortho() need no axis flip: they map view z = near to depth -1 and
// z = far to +1, with clip w = +z for perspective.

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"

namespace qf {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 identity() { return Mat4{}; }

    // Translation * rotation * scale: scales, then rotates, then moves.
    static Mat4 trs(Vec3 pos, Quat rot, Vec3 scale);
    static Mat4 translation(Vec3 pos);
    static Mat4 rotation(Quat rot);
    static Mat4 scaling(Vec3 scale);

    // World-to-view for a camera placed at pos with rotation rot (the inverse of its rigid placement).
    static Mat4 view(Vec3 pos, Quat rot);
    // View of a camera at eye looking at target, with its up as close to up as possible.
    static Mat4 lookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::up());

    // Perspective projection; see the camera convention above. aspect = width / height.
    static Mat4 perspective(float fovYDegrees, float aspect, float near, float far);
    // Orthographic projection of the view box [left, right] x [bottom, top] x [near, far].
    static Mat4 ortho(float left, float right, float bottom, float top, float near, float far);

    constexpr float& at(int row, int col) { return m[col * 4 + row]; }
    constexpr float at(int row, int col) const { return m[col * 4 + row]; }

    // Transforms a point (w = 1); divides by the resulting w when it is not 1, so projection
    // matrices give normalised device coordinates.
    Vec3 transformPoint(Vec3 p) const;
    // Transforms a direction (w = 0): no translation.
    Vec3 transformDirection(Vec3 d) const;

    // General inverse; the identity when the matrix is singular.
    Mat4 inverse() const;
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Mat4& a, Vec4 v);

inline Mat4 inverse(const Mat4& a) { return a.inverse(); }

// Element-wise comparison within an absolute tolerance.
bool approxEqual(const Mat4& a, const Mat4& b, float tolerance = 1e-5f);

}  // namespace qf
