#include "characters/rigidbody_character.hpp"

#include <algorithm>

#include "characters/character.hpp"
#include "characters/floating_joystick.hpp"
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

void RigidbodyCharacter::describe(Fields<RigidbodyCharacter>& f) {
    f.set("Speed", &RigidbodyCharacter::Speed);
    f.set("JumpHeight", &RigidbodyCharacter::JumpHeight).atLeast(0);
    f.set("GroundDistance", &RigidbodyCharacter::GroundDistance).atLeast(0);
    f.set("Ground", &RigidbodyCharacter::Ground);
    f.set("riseLimit", &RigidbodyCharacter::riseLimit).atLeast(0);
    f.state("body", &RigidbodyCharacter::body_);
    f.state("inputs", &RigidbodyCharacter::inputs_);
    f.state("isGrounded", &RigidbodyCharacter::isGrounded_);
    f.state("groundChecker", &RigidbodyCharacter::groundChecker_);
    f.set("joystick", &RigidbodyCharacter::joystick);
}

void RigidbodyCharacter::checkLoaded() const {
    requireSet(joystick, "joystick");
    if (!object().component<RigidBody>()) throw DataError("a RigidbodyCharacter needs a RigidBody on its object");
    requireFeet(object());
}

void RigidbodyCharacter::whenEnabled() {
    listen<&RigidbodyCharacter::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&RigidbodyCharacter::Won>(world().events<GameManagerEvents>().OnLevelWin);
    // Hidden during a level (the ragdoll took its place), it missed the preparation that shows it again.
    Prepare();
}

void RigidbodyCharacter::Won() {
    // The finish carries it from here: the run it was given must not carry it on through the steps.
    inputs_ = {};
    if (RigidBody* body = body_.get()) body->setVelocity({});
}

void RigidbodyCharacter::beforeFirstFrame() {
    body_ = object().component<RigidBody>();
    groundChecker_ = object().child(0);
    startPosition_ = object().position();
    startRotation_ = object().rotation();
}

void RigidbodyCharacter::Prepare() {
    // The first preparation comes before the first frame, when the start is not yet taken.
    if (!body_.isLive()) return;
    inputs_ = {};
    RigidBody& body = *body_;
    body.setPosition(startPosition_);
    body.setRotation(startRotation_);
    body.setVelocity({});
    body.setAngularVelocity({});
}

void RigidbodyCharacter::everyFrame() {
    isGrounded_ = onGround(groundChecker_, GroundDistance, Ground);
    const FloatingJoystick* stick = joystick.get();
    inputs_ = stick ? Vec3{stick->Horizontal(), 0, stick->Vertical()} : Vec3{};
    if (notZero(inputs_)) {
        // Through the body, so the next step starts from the new heading.
        const Quat heading = Quat::lookRotation(inputs_);
        if (RigidBody* body = body_.get())
            body->setRotation(heading);
        else
            object().setRotation(heading);
    }
    // On a phone a flick up of the steering finger is the jump button.
    const bool flicked = joystick.isLive() && joystick->takeFlickUp();
    if ((world().input().buttonPressed("Jump") || flicked) && isGrounded_ && hasPhysics(world()))
        if (RigidBody* body = body_.get()) {
            jumpRise_ = Character::jumpSpeed(JumpHeight, physics(world()).gravity().y);
            body->addVelocityChange(Vec3::up() * jumpRise_);
        }
}

void RigidbodyCharacter::everyPhysicsStep() {
    RigidBody* body = body_.get();
    if (!body) return;
    // Driven by its velocity rather than placed, so the solver keeps it out of walls and boxes
    // (and shoves the boxes) instead of finding it inside them; gravity keeps the vertical part.
    const Vec3 run = inputs_ * Speed;
    float rise = body->velocity().y;
    if (riseLimit > 0) {
        const float h = time().fixedDeltaTime;
        jumpRise_ = hasPhysics(world()) ? std::max(0.f, jumpRise_ + physics(world()).gravity().y * h) : 0;
        rise = std::min(rise, std::max(riseLimit, jumpRise_));
    }
    body->setVelocity({run.x, rise, run.z});
}

}  // namespace qf
