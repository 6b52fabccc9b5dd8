/*
 * Turns a character mover's contact with a non-kinematic body into a shove, by setting that body's
 * velocity from the horizontal part of the mover's direction.
 */
#include "characters/rigidbody_interaction.hpp"

#include "characters/touch_movement.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/log.hpp"
#include "platform/math/fmath.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void RigidbodyInteraction::describe(Fields<RigidbodyInteraction>& f) {
    f.set("pushPower", &RigidbodyInteraction::pushPower);
}

void RigidbodyInteraction::characterHit(const CharacterMoverHit& hit) {
    RigidBody* body = hit.body.get();
    if (!body || body->isKinematic()) return;
    // Walking down onto a body does not shove it.
    if (static_cast<double>(hit.moveDirection.y) < -0.3) return;
    // This replaces the body's velocity, vertical part included, rather than adding to it:
    // pushPower 3 with direction (0.6, -0.1, 0.8) gives (1.8, 0, 2.4).
    body->setVelocity(Vec3{hit.moveDirection.x, 0, hit.moveDirection.z} * static_cast<float>(pushPower));
}

}  // namespace qf
