#include "characters/stair_climb.hpp"

#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void StairClimb::describe(Fields<StairClimb>& f) {
    f.set("groundLayer", &StairClimb::groundLayer);
    f.state("rb", &StairClimb::rb_);
    f.set("stepRayUpper", &StairClimb::stepRayUpper);
    f.set("stepRayLower", &StairClimb::stepRayLower);
    f.set("stepHeight", &StairClimb::stepHeight);
    f.set("maxDist", &StairClimb::maxDist).atLeast(0);
    f.state("climbs", &StairClimb::climbs);
}

void StairClimb::checkLoaded() const {
    requireSet(stepRayUpper, "stepRayUpper");
    requireSet(stepRayLower, "stepRayLower");
    if (!object().component<RigidBody>()) throw DataError("a StairClimb needs a RigidBody on its object");
}

void StairClimb::whenCreated() { rb_ = object().component<RigidBody>(); }

void StairClimb::everyPhysicsStep() { stepClimb(); }

void StairClimb::stepClimb() {
    RigidBody* body = rb_.get();
    const SceneObject* lower = stepRayLower.get();
    const SceneObject* upper = stepRayUpper.get();
    if (!body || !lower || !upper || !hasPhysics(world()) || !(maxDist > 0)) return;
    // Straight ahead, then front right and front left.
    static constexpr Vec3 kLocalDirections[] = {{0, 0, 1}, {1.5f, 0, 1}, {-1.5f, 0, 1}};
    PhysicsSystem& world = physics(Component::world());
    for (const Vec3 local : kLocalDirections) {
        const Vec3 direction = normalized(object().transformDirection(local));
        if (!world.raycast(lower->position(), direction, maxDist, groundLayer, false)) continue;
        // Something at the upper height too: a wall, not a step.
        if (world.raycast(upper->position(), direction, maxDist, groundLayer, false)) continue;
        // A rising speed, not a placement: lifted by stepHeight * h a step, gravity would take
        // back more than that within a few steps and the body would never clear the step.
        const Vec3 v = body->velocity();
        if (v.y < stepHeight) body->setVelocity({v.x, stepHeight, v.z});
        ++climbs_;
    }
}

}  // namespace qf
