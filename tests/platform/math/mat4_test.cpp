/*
 * Checks the matrix builders by sending known points through them and comparing where they land.
 * Transform, view and projection matrices are covered, and general inverses are checked by
 * multiplying back to identity. Cameras look along +Z, and projections map near and far depth to
 * -1 and 1.
 */
#include "platform/math/mat4.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/fmath.hpp"

namespace qf {
namespace {

TEST(Mat4, InverseUndoesGeneralMatrices) {
    const Mat4 cases[] = {
        Mat4::trs({1, -2, 3}, Quat::fromEuler(10, 20, 30), {2, 0.5f, -3}),  // non-uniform, mirrored scale
        Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 1000),
        Mat4::ortho(-4, 6, -2, 3, 0.1f, 50),
        Mat4::view({5, 1, -7}, Quat::fromEuler(-15, 200, 5)) * Mat4::trs({0, 1, 0}, Quat::identity(), {3, 3, 3}),
    };
    // Multiplying on both sides also exercises both the free and the member form of inverse.
    for (const Mat4& m : cases) {
        EXPECT_TRUE(approxEqual(inverse(m) * m, Mat4::identity(), 1e-4f));
        EXPECT_TRUE(approxEqual(m * m.inverse(), Mat4::identity(), 1e-4f));
    }
    // A zero scale on y makes the determinant 0, so no inverse exists and identity is the agreed
    // result.
    Mat4 singular = Mat4::scaling({1, 0, 1});
    EXPECT_TRUE(approxEqual(singular.inverse(), Mat4::identity()));
}

TEST(Mat4, TrsScalesThenRotatesThenMoves) {
    Vec3 pos{1, 2, 3}, scale{2, 3, 4};
    Quat rot = Quat::fromEuler(0, 90, 0);
    Mat4 m = Mat4::trs(pos, rot, scale);
    Vec3 p{1, 1, 1};
    EXPECT_EQ(m.transformPoint(p), (pos + rot * Vec3{2, 3, 4}));
    // Directions keep rotation and scale but drop the translation: forward becomes (0, 0, 4)
    // before rotating.
    EXPECT_EQ(m.transformDirection(Vec3::forward()), (rot * Vec3{0, 0, 4}));
    EXPECT_EQ(m.transformPoint(Vec3{}), pos);
    // Column-major storage: translation sits in elements 12..14.
    EXPECT_EQ(m.m[12], 1.0f);
    // The arguments are row, then column, so this reads the y translation, stored at m[13].
    EXPECT_EQ(m.at(1, 3), 2.0f);
}

TEST(Mat4, ViewPutsWhatTheCameraSeesOnPlusZ) {
    Vec3 eye{3, 4, -5};
    Quat rot = Quat::fromEuler(20, 135, 0);
    Mat4 v = Mat4::view(eye, rot);
    EXPECT_EQ(v.transformPoint(eye + rot * Vec3{0, 0, 10}), (Vec3{0, 0, 10}));
    EXPECT_EQ(v.transformPoint(eye + rot * Vec3::right()), Vec3::right());
    // A view matrix is the inverse of the camera's own unscaled transform.
    EXPECT_TRUE(approxEqual(v, Mat4::trs(eye, rot, Vec3::one()).inverse(), 1e-5f));

    Mat4 look = Mat4::lookAt({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(look.transformPoint({10, 0, 0}), (Vec3{0, 0, 10}));
    EXPECT_EQ(look.transformDirection(Vec3::up()), Vec3::up());
}

TEST(Mat4, PerspectiveMapsNearAndFarToGlDepthRange) {
    float fov = 60, aspect = 2, near = 0.5f, far = 100;
    Mat4 p = Mat4::perspective(fov, aspect, near, far);
    EXPECT_NEAR(p.transformPoint({0, 0, near}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.transformPoint({0, 0, far}).z, 1.0f, 1e-5f);
    // The edges of the field of view land on the edges of the screen, x right and y up.
    float halfH = near * qf::tan(fov * 0.5f * 3.14159265f / 180.0f);
    // With these numbers halfH is about 0.289 and x about 0.577; transformPoint divides by w,
    // which brings both to 1.
    Vec3 topRight = p.transformPoint({halfH * aspect, halfH, near});
    EXPECT_NEAR(topRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(topRight.y, 1.0f, 1e-5f);
    // Points behind the camera get negative clip w, so GL clips them.
    EXPECT_LT((p * Vec4{0, 0, -1, 1}).w, 0.0f);
    // Depth grows with distance.
    EXPECT_LT(p.transformPoint({0, 0, 2}).z, p.transformPoint({0, 0, 3}).z);
}

TEST(Mat4, OrthoMapsBoxToUnitCube) {
    Mat4 o = Mat4::ortho(-4, 6, -2, 3, 1, 11);
    EXPECT_EQ(o.transformPoint({-4, -2, 1}), (Vec3{-1, -1, -1}));
    EXPECT_EQ(o.transformPoint({6, 3, 11}), (Vec3{1, 1, 1}));
    // The centre of the box, for example x = (-4 + 6) / 2 = 1, lands on the origin.
    EXPECT_EQ(o.transformPoint({1, 0.5f, 6}), (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace qf
