#pragma once
// A rigid-body character that follows a floating joystick. Its first child marks its feet for
// the ground check.
#include "platform/math/vec.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class FloatingJoystick;

class RigidbodyCharacter : public Component {
public:
    float Speed = 5;
    float JumpHeight = 2;
    float GroundDistance = 0.2f;
    /// Above 0: the fastest it rises but for a jump of its own. Driven into an edge, the solver
    /// would otherwise throw it up far higher than the step.
    float riseLimit = 0;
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
    /// Stops the run where the level was won.
    void Won();

private:
    Handle<RigidBody> body_;
    Vec3 inputs_{};
    float jumpRise_ = 0;  // what is left of the last jump's upward speed
    Vec3 startPosition_{};
    Quat startRotation_{};
    bool isGrounded_ = true;
    Handle<SceneObject> groundChecker_;
};

}  // namespace qf
