/*
 * Tests for ground with a physics sphere at the feet marker, and rejects at load an object that
 * has no child to be that marker.
 */
#include "characters/ground_check.hpp"

#include "platform/physics/physics_system.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

// A marker that is gone, or a world without physics, counts as not standing.
bool onGround(const Handle<SceneObject>& checker, float radius, LayerMask ground) {
    const SceneObject* feet = checker.get();
    return feet && hasPhysics(feet->world()) && physics(feet->world()).checkSphere(feet->position(), radius, ground);
}

void requireFeet(const SceneObject& o) {
    if (o.childCount() < 1) throw DataError("a character needs its ground checker as its first child");
}

}  // namespace qf
