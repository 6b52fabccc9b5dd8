/*
 * Turns a mesh name and four numbers into CPU geometry. The number check and the builder are
 * separate paths: the check returns its finding as text, while the builder never calls it and so
 * guards its own float-to-int conversion. Each mesh the builder returns also carries one blend
 * delta per position.
 */
#include "platform/render/builtin_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/kits/quote.hpp"
#include "platform/scene/types.hpp"

namespace qf {

namespace {

// The same names stand in builtinMeshNames and in builtinMesh's chain of branches, so a new mesh
// has to be added in all three places.
constexpr std::string_view kNames[] = {"box", "sphere", "cylinder", "capsule", "plane", "torus", "quad"};

float orDefault(float value, float fallback) { return value != 0 ? value : fallback; }

// Deltas are offsets from the base position, not targets: (1, 2, 0) gets (0.3, -1, 0) and lands on
// (1.3, 1, 0) at full weight.
void addSquash(MeshData& m) {
    m.blendDeltas.resize(m.positions.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 p = m.positions[i];
        m.blendDeltas[i] = {p.x * 0.3f, -p.y * 0.5f, p.z * 0.3f};
    }
}

}  // namespace

bool isBuiltinMesh(std::string_view name) {
    for (std::string_view n : kNames)
        if (n == name) return true;
    return false;
}

std::string_view builtinMeshNames() { return "box, sphere, cylinder, capsule, plane, torus, quad"; }

// Reports the first problem only. All four numbers are checked, even those the shape ignores, and
// an unknown name is judged like any shape but a plane.
std::string builtinMeshParamsProblem(std::string_view name, Vec4 p) {
    const float values[] = {p.x, p.y, p.z, p.w};
    const bool plane = name == "plane";
    for (int i = 0; i < 4; ++i) {
        const float v = values[i];
        if (plane && i == 2) {
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too.
            if (!(v >= 0 && v <= kMaxPlaneSubdivisions) || v != std::floor(v))
                return "a plane's subdivisions (z) must be a whole number from 0 to " +
                       std::to_string(kMaxPlaneSubdivisions) + ", got " + detail::numberText(v);
        } else if (!(v >= 0 && v <= kMaxMeshSize)) {
            return std::string("xyzw").substr(static_cast<std::size_t>(i), 1) + ": must be from 0 to " +
                   detail::numberText(kMaxMeshSize) + ", got " + detail::numberText(v);
        }
    }
    return {};
}

MeshData builtinMesh(std::string_view name, Vec4 p) {
    MeshData m;
    if (name == "box") {
        m = meshes::box({orDefault(p.x, 1), orDefault(p.y, 1), orDefault(p.z, 1)});
    } else if (name == "sphere") {
        m = meshes::sphere(orDefault(p.x, 0.5f));
    } else if (name == "cylinder") {
        m = meshes::cylinder(orDefault(p.x, 0.5f), orDefault(p.y, 2));
    } else if (name == "capsule") {
        m = meshes::capsule(orDefault(p.x, 0.5f), orDefault(p.y, 2));
    } else if (name == "plane") {
        // Clamped before the conversion: code may pass what the loader would have refused.
        const float subdivisions = std::clamp(p.z, 1.0f, static_cast<float>(kMaxPlaneSubdivisions));
        // Zero subdivisions become 1 through the clamp, not through orDefault; 1000 becomes 256.
        m = meshes::plane(orDefault(p.x, 10), orDefault(p.y, 10), static_cast<int>(subdivisions));
    } else if (name == "torus") {
        m = meshes::torus(orDefault(p.x, 1), orDefault(p.y, 0.25f));
    } else if (name == "quad") {
        m = meshes::quad(orDefault(p.x, 1), orDefault(p.y, 1));
    } else {
        throw std::invalid_argument("unknown mesh " + quoteText(name) +
                                    " (expected one of: " + std::string(builtinMeshNames()) + ")");
    }
    addSquash(m);
    return m;
}

}  // namespace qf
