/*
 * Walks a character by the input axes and adds jumps, dashes and gravity through a velocity of its
 * own. everyFrame moves the CharacterMover twice: first straight from the axes, then by velocity_,
 * which lasts from frame to frame and is worn down by Drag.
 */
#include "characters/character.hpp"

#include <cmath>

#include "characters/ground_check.hpp"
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

void Character::describe(Fields<Character>& f) {
    f.set("Speed", &Character::Speed);
    f.set("JumpHeight", &Character::JumpHeight).atLeast(0);
    f.set("Gravity", &Character::Gravity);
    f.set("GroundDistance", &Character::GroundDistance).atLeast(0);
    f.set("DashDistance", &Character::DashDistance);
    f.set("Ground", &Character::Ground);
    f.set("Drag", &Character::Drag).atLeast(0);
    f.state("controller", &Character::controller_);
    f.state("velocity", &Character::velocity_);
    f.state("isGrounded", &Character::isGrounded_);
    f.state("groundChecker", &Character::groundChecker_);
}

void Character::checkLoaded() const {
    if (!object().component<CharacterMover>()) throw DataError("a Character needs a CharacterMover on its object");
    requireFeet(object());
}

void Character::beforeFirstFrame() {
    controller_ = object().component<CharacterMover>();
    groundChecker_ = object().child(0);
}

// Start speed for a dash that the drag in everyFrame will wear down. Distance 5, drag 8 and dt
// 0.02 give 5 * ln(1.16) / 0.02, about 37.1, which carries roughly 4.6 units. A drag of 0 gives
// speed 0.
float Character::dashSpeed(float distance, float drag, float dt) {
    // No time passed, or a drag that would make the logarithm's argument 0 or negative: no dash.
    if (!(dt > 0) || !(dt * drag + 1 > 0)) return 0;
    return distance * (qf::log(1 / (dt * drag + 1)) / -dt);
}

float Character::jumpSpeed(float height, float gravity) {
    // Height 2 under gravity -9.81 gives 39.24, a speed of about 6.26. Gravity that is not
    // negative gives 0 here, not the root of a negative number.
    const float squared = (height * -2) * gravity;
    return squared > 0 ? std::sqrt(squared) : 0;
}

void Character::everyFrame() {
    CharacterMover* controller = controller_.get();
    if (!controller) return;
    const InputState& input = world().input();
    const float dt = time().deltaTime;

    isGrounded_ = onGround(groundChecker_, GroundDistance, Ground);
    // Clears only downward speed: gravity would otherwise pile up while standing, and a jump just
    // begun must keep its rise.
    if (isGrounded_ && velocity_.y < 0) velocity_.y = 0;

    const Vec3 move{input.axis("Horizontal"), 0, input.axis("Vertical")};
    controller->move(move * dt * Speed);
    // A zero vector has no direction, so without input the character keeps facing as before.
    if (notZero(move)) object().setForward(move);

    if (input.buttonPressed("Jump") && isGrounded_) velocity_.y += jumpSpeed(JumpHeight, Gravity);
    if (input.buttonPressed("Dash")) Dash(object().forward());
    velocity_.y += Gravity * dt;
    // Dividing by 1 + Drag * dt, at least 1 as Drag is not negative, slows without ever reversing
    // the motion, even in a long frame.
    velocity_.x /= 1 + Drag.x * dt;
    velocity_.y /= 1 + Drag.y * dt;
    velocity_.z /= 1 + Drag.z * dt;
    controller->move(velocity_ * dt);
}

void Character::Dash(Vec3 direction) {
    logInfo("Dash");
    const float dt = time().deltaTime;
    // Adds to the present velocity, so dashes in quick succession build up. The y share is 0,
    // which leaves jumps and falls alone.
    velocity_ =
        velocity_ + scale(direction, Vec3{dashSpeed(DashDistance, Drag.x, dt), 0, dashSpeed(DashDistance, Drag.z, dt)});
}

}  // namespace qf
