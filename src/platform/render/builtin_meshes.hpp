#pragma once
// The meshes a mesh renderer names in scene data, built on the CPU so that headless runs
// can check them too.
#include <string>
#include <string_view>

#include "platform/math/vec.hpp"
#include "platform/render/mesh.hpp"

namespace qf {

/// box, sphere, cylinder, capsule, plane, torus, quad.
bool isBuiltinMesh(std::string_view name);
/// Names of every built-in mesh, comma separated, for error messages.
std::string_view builtinMeshNames();

/// The named mesh shaped by `params` (a zero number keeps that shape's default):
/// box x, y, z size; sphere radius; cylinder and capsule radius, height; plane width,
/// depth, subdivisions; torus major, minor radius; quad width, height.
/// Blend shape 0 squashes the mesh: half the height and 30% wider at full weight.
/// Throws std::invalid_argument for an unknown name.
MeshData builtinMesh(std::string_view name, Vec4 params);
/// Why `params` cannot shape the named mesh ("" when they can): sizes are finite, from 0 to
/// kMaxMeshSize, and a plane's subdivisions a whole number up to kMaxPlaneSubdivisions.
std::string builtinMeshParamsProblem(std::string_view name, Vec4 params);
inline constexpr float kMaxMeshSize = 10000;
inline constexpr int kMaxPlaneSubdivisions = 256;

}  // namespace qf
