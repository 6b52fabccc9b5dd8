#pragma once
// The yard's player character: walks a character mover by the named axes, jumps under its own
// gravity and dashes against a per-axis drag. Its first child marks its feet for the ground check.
#include "platform/math/vec.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Character final : public Component {
public:
    float Speed = 5;              ///< units per second at full deflection
    float JumpHeight = 2;         ///< units
    float Gravity = -9.81f;       ///< units per second squared, negative is down
    float GroundDistance = 0.2f;  ///< radius of the ground-check sphere
    float DashDistance = 5;
    LayerMask Ground;  ///< layers that count as ground
    Vec3 Drag{};       ///< per-axis drag, per second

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

}  // namespace qf
