#include "characters/character.hpp"

#include <cmath>

#include "characters/joystick.hpp"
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

namespace {

bool notZero(Vec3 v) { return sqrLength(v) >= kVecEqualSqrEpsilon; }

// The feet marker's sphere against the ground layers; triggers do not hold anyone up.
bool onGround(const Handle<SceneObject>& checker, float radius, LayerMask ground) {
    const SceneObject* feet = checker.get();
    return feet && hasPhysics() && physics().checkSphere(feet->position(), radius, ground);
}

void requireFeet(const SceneObject& o) {
    if (o.childCount() < 1) throw DataError("a character needs its ground checker as its first child");
}

}  // namespace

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

float Character::dashSpeed(float distance, float drag, float dt) {
    // No time passed, or a drag that would make the logarithm's argument 0 or negative: no dash.
    if (!(dt > 0) || !(dt * drag + 1 > 0)) return 0;
    return distance * (qf::log(1 / (dt * drag + 1)) / -dt);
}

float Character::jumpSpeed(float height, float gravity) {
    const float squared = (height * -2) * gravity;
    return squared > 0 ? std::sqrt(squared) : 0;
}

void Character::everyFrame() {
    CharacterMover* controller = controller_.get();
    if (!controller) return;
    const InputState& input = world().input();
    const float dt = time().deltaTime;

    isGrounded_ = onGround(groundChecker_, GroundDistance, Ground);
    if (isGrounded_ && velocity_.y < 0) velocity_.y = 0;

    const Vec3 move{input.axis("Horizontal"), 0, input.axis("Vertical")};
    controller->move(move * dt * Speed);
    if (notZero(move)) object().setForward(move);

    if (input.buttonPressed("Jump") && isGrounded_) velocity_.y += jumpSpeed(JumpHeight, Gravity);
    if (input.buttonPressed("Dash")) Dash(object().forward());
    velocity_.y += Gravity * dt;
    velocity_.x /= 1 + Drag.x * dt;
    velocity_.y /= 1 + Drag.y * dt;
    velocity_.z /= 1 + Drag.z * dt;
    controller->move(velocity_ * dt);
}

void Character::Dash(Vec3 direction) {
    logInfo("Dash");
    const float dt = time().deltaTime;
    velocity_ = velocity_ + scale(direction, Vec3{dashSpeed(DashDistance, Drag.x, dt), 0, dashSpeed(DashDistance, Drag.z, dt)});
}

void SwipeDash::describe(Fields<SwipeDash>& f) {
    f.set("minMovement", &SwipeDash::minMovement).atLeast(0);
    f.state("character", &SwipeDash::character_);
    f.state("lastDirection", &SwipeDash::lastDirection_);
    f.state("dashes", &SwipeDash::dashes_);
}

void SwipeDash::checkLoaded() const {
    if (!object().component<Character>()) throw DataError("a SwipeDash needs a Character on its object");
}

void SwipeDash::beforeFirstFrame() { character_ = object().component<Character>(); }

void SwipeDash::afterFrameUpdates() {
    TouchMovement* reader = TouchMovement::Instance.get();
    Character* character = character_.get();
    if (!reader || !character) return;
    // The reader may have come with an earlier scene: this level wants swipes, and flicks only.
    reader->inputType = TouchMovement::InputType::Touch;
    reader->minMovement = minMovement;
    const TouchMovement::Direction now = reader->direction;
    // A swipe lasts several frames in one direction; it dashes once, when it turns that way.
    const bool fresh = now != lastDirection_;
    lastDirection_ = now;
    if (!fresh || now == TouchMovement::Direction::none) return;
    const Vec3 way = dashDirection(now);
    object().setForward(way);
    character->Dash(way);
    ++dashes_;
}

Vec3 SwipeDash::dashDirection(TouchMovement::Direction d) {
    switch (d) {
        case TouchMovement::Direction::left: return {-1, 0, 0};
        case TouchMovement::Direction::right: return {1, 0, 0};
        case TouchMovement::Direction::up: return {0, 0, 1};
        case TouchMovement::Direction::down: return {0, 0, -1};
        case TouchMovement::Direction::none: break;
    }
    return {};
}

void RigidbodyCharacter::describe(Fields<RigidbodyCharacter>& f) {
    f.set("Speed", &RigidbodyCharacter::Speed);
    f.set("JumpHeight", &RigidbodyCharacter::JumpHeight).atLeast(0);
    f.set("GroundDistance", &RigidbodyCharacter::GroundDistance).atLeast(0);
    f.set("Ground", &RigidbodyCharacter::Ground);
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
    listen<&RigidbodyCharacter::Prepare>(GameManager::OnPrepareLevel);
    // Hidden during a level (the ragdoll took its place), it missed the preparation that shows it again.
    Prepare();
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
    FloatingJoystick* stick = joystick.get();
    inputs_ = stick ? Vec3{stick->Horizontal(), 0, stick->Vertical()} : Vec3{};
    if (notZero(inputs_)) {
        // Through the body, so the next step starts from the new heading.
        const Quat heading = Quat::lookRotation(inputs_);
        if (RigidBody* body = body_.get()) body->setRotation(heading);
        else object().setRotation(heading);
    }
    // On a phone a flick up of the steering finger is the jump button.
    const bool flicked = joystick.isLive() && joystick->takeFlickUp();
    if ((world().input().buttonPressed("Jump") || flicked) && isGrounded_ && hasPhysics())
        if (RigidBody* body = body_.get()) body->addVelocityChange(Vec3::up() * Character::jumpSpeed(JumpHeight, physics().gravity().y));
}

void RigidbodyCharacter::everyPhysicsStep() {
    RigidBody* body = body_.get();
    if (!body) return;
    // Driven by its velocity rather than placed, so the solver keeps it out of walls and boxes
    // (and shoves the boxes) instead of finding it inside them; gravity keeps the vertical part.
    const Vec3 run = inputs_ * Speed;
    body->setVelocity({run.x, body->velocity().y, run.z});
}

void RigidbodyInteraction::describe(Fields<RigidbodyInteraction>& f) { f.set("pushPower", &RigidbodyInteraction::pushPower); }

void RigidbodyInteraction::characterHit(const CharacterMoverHit& hit) {
    RigidBody* body = hit.body.get();
    if (!body || body->isKinematic()) return;
    // Walking down onto a body does not shove it.
    if (static_cast<double>(hit.moveDirection.y) < -0.3) return;
    body->setVelocity(Vec3{hit.moveDirection.x, 0, hit.moveDirection.z} * static_cast<float>(pushPower));
}

}  // namespace qf
