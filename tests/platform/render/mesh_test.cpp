// Mesh generators and validation; CPU only.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/math/fmath.hpp"
#include "platform/render/mesh.hpp"

namespace qf {
namespace {

// Checks generated meshes on the CPU by walking their indices three at a time and comparing each
// triangle's cross product with the side it should face. The MeshData tests start from small
// generated shapes and edit one field by hand, so that validate, morphedPositions and
// hasFaceNormals each meet a known difference. Several tests run from case tables, with a trace or
// message naming the entry that failed.
struct ConvexCase {
    const char* name;
    std::function<MeshData()> make;
};

// Convex shapes: every front face must point away from the centre (clockwise seen from outside),
// or back-face culling would show the inside.
TEST(MeshGenerators, ConvexShapesWindOutwards) {
    // The short capsule's height of 0.6 is less than its diameter of 1, so two full half-spheres
    // do not fit into it; its winding must hold there too.
    const ConvexCase cases[] = {
        {"box",
         [] {
             return meshes::box({2, 1, 3});
         }},
        {"sphere", [] { return meshes::sphere(1.5f, 12, 8); }},
        {"cylinder", [] { return meshes::cylinder(0.5f, 2.0f, 10); }},
        {"capsule", [] { return meshes::capsule(0.5f, 3.0f, 10, 4); }},
        {"short capsule", [] { return meshes::capsule(0.5f, 0.6f, 10, 4); }},
    };
    for (const ConvexCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = c.make();
        // Fatal on purpose: the loop below indexes positions without checks of its own, and an
        // empty index list would pass it without testing anything.
        ASSERT_NO_THROW(m.validate());
        ASSERT_GT(m.indices.size(), 0u);
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                       d = m.positions[m.indices[i + 2]];
            const Vec3 face = cross(b - a, d - a);
            // With the shape centred on the origin, a triangle's centroid doubles as its outward
            // direction. That works for convex shapes only, so the torus is tested against its
            // normals instead.
            const Vec3 centroid = (a + b + d) / 3.0f;
            // Strictly positive, so a triangle collapsed to a line, whose cross product is zero,
            // fails as well.
            ASSERT_GT(dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

TEST(MeshGenerators, FlatShapesFaceTheirAdvertisedSide) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vec3 facing;
    };
    const Case cases[] = {{"plane", meshes::plane(4, 4, 3), {0, 1, 0}}, {"quad", meshes::quad(2, 1), {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.mesh.indices.size(); i += 3) {
            const Vec3 a = c.mesh.positions[c.mesh.indices[i]];
            const Vec3 face =
                cross(c.mesh.positions[c.mesh.indices[i + 1]] - a, c.mesh.positions[c.mesh.indices[i + 2]] - a);
            EXPECT_GT(dot(face, c.facing), 0.0f);
        }
    }
}

TEST(MeshGenerators, TorusLiesInXYWithHoleAlongZ) {
    const float major = 2.0f, minor = 0.5f;
    const MeshData m = meshes::torus(major, minor, 24, 12);
    ASSERT_NO_THROW(m.validate());
    float maxX = 0, maxY = 0, maxZ = 0;
    for (const Vec3& p : m.positions) {
        maxX = std::max(maxX, std::abs(p.x));
        maxY = std::max(maxY, std::abs(p.y));
        maxZ = std::max(maxZ, std::abs(p.z));
        // Every surface point is `minor` away from the ring of radius `major` around Z.
        const float ring = qf::hypot(p.x, p.y) - major;
        // With these sizes (2.5, 0, 0) gives ring 0.5 and z 0, and (2, 0, 0.5) gives ring 0 and z
        // 0.5: both are 0.5 from the ring.
        EXPECT_NEAR(qf::hypot(ring, p.z), minor, 1e-4f);
    }
    // The extremes are reached only if vertices sit right on the axes. Evenly spaced steps of
    // 360/24 = 15 and 360/12 = 30 degrees both divide a quarter turn; other segment counts may
    // fall short of these values.
    EXPECT_NEAR(maxX, major + minor, 1e-4f);
    EXPECT_NEAR(maxY, major + minor, 1e-3f);
    EXPECT_NEAR(maxZ, minor, 1e-4f);
    // Outward normals: winding agrees with them everywhere, also on the inner side of the ring.
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const Vec3 face = cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        EXPECT_GT(dot(face, m.normals[a] + m.normals[b] + m.normals[c]), 0.0f);
    }
}

TEST(MeshData, ValidateNamesTheMeshAndTheProblem) {
    struct Case {
        const char* what;
        std::function<void(MeshData&)> breakIt;
        const char* expected;
    };
    // The default quad has 4 corners, so index 99 points past the last one, and 3 normals, 5 uvs
    // or 2 deltas do not match the positions.
    const Case cases[] = {
        {"index out of range", [](MeshData& m) { m.indices[4] = 99; }, "index 4 is 99"},
        {"partial triangle", [](MeshData& m) { m.indices.pop_back(); }, "whole number of triangles"},
        {"normal count", [](MeshData& m) { m.normals.pop_back(); }, "normals for 4 positions"},
        {"uv count", [](MeshData& m) { m.uvs.push_back({}); }, "5 uvs"},
        {"blend delta count", [](MeshData& m) { m.blendDeltas.assign(2, {}); }, "blend shape deltas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh quad for each case, so that one breakage cannot hide behind an earlier one.
        MeshData m = meshes::quad();
        m.name = "cannon";
        c.breakIt(m);
        try {
            m.validate();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("mesh 'cannon'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(MeshData, BlendShapeMorphsByClampedPercentage) {
    MeshData m = meshes::quad();
    m.blendDeltas.assign(m.positions.size(), {0, 0, 2});
    std::vector<Vec3> out;
    // The delta is 2 along z, so 50 percent gives 1, while 250 and -5 are clamped to 100 and 0.
    // The same output vector is passed each time, so it must be refilled, not appended to.
    for (auto [weight, z] : {std::pair{0.0f, 0.0f}, {50.0f, 1.0f}, {100.0f, 2.0f}, {250.0f, 2.0f}, {-5.0f, 0.0f}}) {
        m.morphedPositions(weight, out);
        ASSERT_EQ(out.size(), m.positions.size());
        EXPECT_FLOAT_EQ(out[0].z, z) << "weight " << weight;
    }
}

// Meshes whose corners carry their faces' normals are lit once a face when flat-shaded, so a
// mesh with smooth or bent normals must not pass for one.
TEST(MeshData, FaceNormalsAreTheTrianglesOwn) {
    MeshData tilted = meshes::quad();
    // About 3 degrees off, on a single corner: a small tilt must already count as not faceted.
    tilted.normals[0] = normalized(Vec3{0, 0.05f, -1});
    MeshData flipped = meshes::box();
    for (Vec3& n : flipped.normals) n = n * -2.0f;  // the other way round and longer: still the face's
    MeshData bare = meshes::quad();
    bare.normals.clear();
    const struct {
        const char* name;
        MeshData mesh;
        bool faceted;
    } cases[] = {
        {"box", meshes::box({2, 1, 3}), true}, {"plane", meshes::plane(4, 4, 3), true},
        {"quad", meshes::quad(), true},        {"flipped box", flipped, true},
        {"sphere", meshes::sphere(), false},   {"cylinder", meshes::cylinder(), false},
        {"torus", meshes::torus(), false},     {"one tilted corner", tilted, false},
        {"no normals", bare, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasFaceNormals(c.mesh), c.faceted) << c.name;
}

TEST(MeshGenerators, RejectTooFewSegments) {
    // A closed ring needs at least three segments. The sphere is short in its first count, the
    // torus in its last, so both positions are covered.
    EXPECT_THROW(meshes::sphere(1, 2, 8), std::invalid_argument);
    EXPECT_THROW(meshes::torus(1, 0.2f, 32, 2), std::invalid_argument);
}

}  // namespace
}  // namespace qf
