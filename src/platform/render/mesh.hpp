#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/vec.hpp"

namespace qf {

/// Triangle mesh on the CPU. Front faces wind clockwise seen from outside (left-handed world).
struct MeshData {
    std::string name;  ///< used in error messages
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< one per position, or empty
    std::vector<Vec2> uvs;      ///< one per position, or empty
    std::vector<std::uint32_t> indices;
    /// Blend shape 0: offset of each position at full weight (100), or empty when there is none.
    std::vector<Vec3> blendDeltas;

    /// Throws std::runtime_error naming the mesh and the first problem: attribute counts that do not
    /// match the positions, an index count that is not a multiple of 3, or an index out of range.
    void validate() const;
    /// Positions with blend shape 0 applied at `weight` (0..100, clamped), for CPU-side use.
    void morphedPositions(float weight, std::vector<Vec3>& out) const;
};

/// Built-in shapes, all centred on the origin.
namespace meshes {
MeshData box(Vec3 size = {1, 1, 1});
MeshData sphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// Upright along Y with flat caps.
MeshData cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Upright along Y; `height` is the total height including both half-spheres.
MeshData capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
/// Flat in XZ facing +Y.
MeshData plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
/// Lies in the XY plane, hole facing +Z (a hoop seen by a camera looking along +Z).
MeshData torus(float majorRadius = 1.0f, float minorRadius = 0.25f, int majorSegments = 32, int minorSegments = 16);
/// Flat in XY facing -Z, i.e. towards a camera looking along +Z.
MeshData quad(float width = 1.0f, float height = 1.0f);
}  // namespace meshes

/// Every triangle's corners carry the triangle's own normal (either way round), as in a box or
/// a plane and unlike a sphere's smooth normals; false without normals.
bool hasFaceNormals(const MeshData& data);

/// A mesh uploaded to GL buffers. Move-only; needs the GL context current when made and destroyed.
class GpuMesh {
public:
    GpuMesh() = default;
    /// Validates and uploads; throws std::runtime_error on invalid data.
    explicit GpuMesh(const MeshData& data);
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    /// Replaces the buffers' contents (sizes may change).
    void upload(const MeshData& data);

    std::uint32_t vertexArray() const { return vao_; }
    std::int32_t indexCount() const { return indexCount_; }
    bool hasBlendShape() const { return hasBlend_; }
    bool empty() const { return indexCount_ == 0; }
    /// A sphere holding every vertex at any blend weight, in the mesh's own space.
    Vec3 boundsCentre() const { return boundsCentre_; }
    float boundsRadius() const { return boundsRadius_; }
    /// Every triangle's corners carry its own face normal (a box, a plane), and no blend shape
    /// bends it: flat shading then lights each face once, at its corners.
    bool faceted() const { return faceted_; }

    /// Interleaved vertex: position, normal, uv, blend shape 0 delta.
    static constexpr int kFloatsPerVertex = 11;
    /// Meshes up to this many vertices keep a copy of their vertices, so
    /// many of them can be drawn as one: each draw costs a software renderer far more than
    /// moving a few hundred vertices on the CPU.
    static constexpr std::size_t kMergeableVertices = 600;
    bool mergeable() const { return !cpuIndices_.empty(); }
    const std::vector<float>& cpuVertices() const { return cpuVertices_; }
    const std::vector<std::uint32_t>& cpuIndices() const { return cpuIndices_; }

private:
    void release();
    std::uint32_t vao_ = 0;
    std::uint32_t vbo_ = 0;
    std::uint32_t ibo_ = 0;
    std::int32_t indexCount_ = 0;
    bool hasBlend_ = false;
    bool faceted_ = false;
    Vec3 boundsCentre_{};
    float boundsRadius_ = 0;
    std::vector<float> cpuVertices_;  // both empty unless mergeable()
    std::vector<std::uint32_t> cpuIndices_;
};

}  // namespace qf
