#pragma once
// What the characters share about their feet: the first child marks them, and a sphere there
// against the ground layers tells whether the character stands.
#include "platform/math/vec.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class SceneObject;

inline bool notZero(Vec3 v) { return sqrLength(v) >= kVecEqualSqrEpsilon; }

/// The feet marker's sphere against the ground layers; triggers do not hold anyone up.
bool onGround(const Handle<SceneObject>& checker, float radius, LayerMask ground);

/// Fails the load of a character without its ground checker as its first child.
void requireFeet(const SceneObject& o);

}  // namespace qf
