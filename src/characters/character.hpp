#pragma once
// The player characters of the character modes. Character walks a character mover by the
// named axes, jumps under its own gravity and dashes against a per-axis drag; the rigid-body
// character follows a floating joystick; RigidbodyInteraction pushes the free bodies a
// character mover runs into. Each character's first child marks its feet for the ground check.
#include "characters/touch_movement.hpp"
#include "platform/math/vec.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class FloatingJoystick;

class Character final : public Component {
public:
    float Speed = 5;           ///< units per second at full deflection
    float JumpHeight = 2;      ///< units
    float Gravity = -9.81f;    ///< units per second squared, negative is down
    float GroundDistance = 0.2f;  ///< radius of the ground-check sphere
    float DashDistance = 5;
    LayerMask Ground;          ///< layers that count as ground
    Vec3 Drag{};               ///< per-axis drag, per second

    static void describe(Fields<Character>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    /// Speed along one axis that a dash starts with for a drag d; 0 without drag or frame time.
    static float dashSpeed(float distance, float drag, float dt);
    /// Upward speed that reaches the height under the gravity; 0 when gravity does not pull down.
    static float jumpSpeed(float height, float gravity);
    /// Adds the speed that carries the character DashDistance along a horizontal direction.
    void Dash(Vec3 direction);

private:
    Handle<CharacterMover> controller_;
    Vec3 velocity_{};
    bool isGrounded_ = true;
    Handle<SceneObject> groundChecker_;
};

/// Swipes of the touch reader dash the Character on the same object: screen up is forward,
/// so a phone plays the yard without keys.
class SwipeDash : public Component {
public:
    float minMovement = 12;  ///< pixels in one frame along the swipe's axis: a flick, not a drag

    static void describe(Fields<SwipeDash>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void afterFrameUpdates() override;

    static Vec3 dashDirection(TouchMovement::Direction d);

private:
    Handle<Character> character_;
    TouchMovement::Direction lastDirection_ = TouchMovement::Direction::none;
    int dashes_ = 0;
};

class RigidbodyCharacter : public Component {
public:
    float Speed = 5;
    float JumpHeight = 2;
    float GroundDistance = 0.2f;
    LayerMask Ground;
    Handle<FloatingJoystick> joystick;  ///< the input source

    static void describe(Fields<RigidbodyCharacter>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;
    void everyPhysicsStep() override;

    /// Back to where the scene placed it, at rest, for a new attempt.
    void Prepare();

private:
    Handle<RigidBody> body_;
    Vec3 inputs_{};
    Vec3 startPosition_{};
    Quat startRotation_{};
    bool isGrounded_ = true;
    Handle<SceneObject> groundChecker_;
};

class RigidbodyInteraction : public Component, public CharacterHitHandler {
public:
    int pushPower = 1;  ///< speed given per unit of horizontal move direction

    static void describe(Fields<RigidbodyInteraction>& f);
    void characterHit(const CharacterMoverHit& hit) override;
};

}  // namespace qf
