// Items that look alike drawn as one mesh: their small meshes moved into world space on the CPU
// and streamed together, so a software rasteriser pays one draw where it paid dozens.
#include "platform/render/renderer.hpp"

#include "platform/render/gl.hpp"

#include <algorithm>
#include <iterator>

#include "platform/render/material.hpp"
#include "platform/render/normal_matrix.hpp"

namespace qf {

namespace {

bool sameLook(const MaterialParams& a, const MaterialParams& b) {
    auto same = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return same(a.baseColor, b.baseColor) && same(a.emission, b.emission) && a.flatShading == b.flatShading &&
           a.unlit == b.unlit && a.doubleSided == b.doubleSided && a.texture == b.texture &&
           a.textureScale.x == b.textureScale.x && a.textureScale.y == b.textureScale.y &&
           a.textureOffset.x == b.textureOffset.x && a.textureOffset.y == b.textureOffset.y;
}

}  // namespace

void Renderer::mergeItems(const CameraView& camera, bool transparent) {
    groupOf_.assign(sorted_.size(), kAlone);
    groups_.clear();
    if (camera.replacement) return;  // its program draws items one by one
    for (std::size_t k = 0; k < sorted_.size(); ++k) {
        const DrawItem& item = items_[sorted_[k].index];
        if (item.program || !item.mesh->mergeable()) continue;
        const unsigned key = litKey(item, camera.mode);
        auto joins = [&](const MergeGroup& g) {
            return g.key == key && sameLook(items_[g.firstItem].material, item.material);
        };
        // Opaque items join any group of their look; blended ones only the run just before
        // them, so that everything still blends back to front in the order sorted.
        std::uint32_t g = 0;
        if (transparent)
            g = k > 0 && groupOf_[k - 1] != kAlone && joins(groups_[groupOf_[k - 1]])
                    ? groupOf_[k - 1]
                    : static_cast<std::uint32_t>(groups_.size());
        else
            while (g < groups_.size() && !joins(groups_[g])) ++g;
        if (g == groups_.size()) groups_.push_back({key, sorted_[k].index});
        groupOf_[k] = g;
        ++groups_[g].members;
    }
    mergedVertices_.clear();
    mergedIndices_.clear();
    for (std::uint32_t g = 0; g < groups_.size(); ++g) {
        MergeGroup& group = groups_[g];
        group.firstIndex = static_cast<std::uint32_t>(mergedIndices_.size());
        for (std::size_t k = 0; k < sorted_.size(); ++k) {
            if (groupOf_[k] != g) continue;
            if (group.members < 2) {
                groupOf_[k] = kAlone;  // one item draws as it is
                continue;
            }
            // Into world space here, so the whole group draws with one model matrix.
            const DrawItem& item = items_[sorted_[k].index];
            const Mat4& m = item.model;
            const float blend = item.mesh->hasBlendShape() ? std::clamp(item.blendWeight, 0.0f, 100.0f) / 100.0f : 0.0f;
            float nm[9];
            normalMatrix(m, nm);
            const auto base = static_cast<std::uint32_t>(mergedVertices_.size() / GpuMesh::kFloatsPerVertex);
            const std::vector<float>& vertices = item.mesh->cpuVertices();
            for (std::size_t v = 0; v < vertices.size(); v += GpuMesh::kFloatsPerVertex) {
                const float* in = &vertices[v];
                const float x = in[0] + in[8] * blend, y = in[1] + in[9] * blend, z = in[2] + in[10] * blend;
                const float nx = in[3], ny = in[4], nz = in[5];
                const float out[GpuMesh::kFloatsPerVertex] = {m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12],
                                                              m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13],
                                                              m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14],
                                                              nm[0] * nx + nm[3] * ny + nm[6] * nz,
                                                              nm[1] * nx + nm[4] * ny + nm[7] * nz,
                                                              nm[2] * nx + nm[5] * ny + nm[8] * nz,
                                                              in[6],
                                                              in[7],
                                                              0,
                                                              0,
                                                              0};
                mergedVertices_.insert(mergedVertices_.end(), std::begin(out), std::end(out));
            }
            for (const std::uint32_t i : item.mesh->cpuIndices()) mergedIndices_.push_back(base + i);
        }
        group.indexCount = static_cast<std::uint32_t>(mergedIndices_.size()) - group.firstIndex;
    }
    if (mergedIndices_.empty()) return;
    // Given new storage each time, so the driver need not wait for the last pass's draws.
    glBindVertexArray(mergedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertices_.size() * sizeof(float)),
                 mergedVertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedIndices_.size() * sizeof(std::uint32_t)),
                 mergedIndices_.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

}  // namespace qf
