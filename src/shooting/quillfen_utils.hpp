#pragma once
// Ballistics for the shooting mode (launch velocities, straight and dragged flight paths) and
// the finger's movement this frame. One component lives across scene loads; the operations
// are usable without it.
#include <array>
#include <optional>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Random;
class RigidBody;
class World;

/// The world's instance (World::instance) is the one live utility component; a copy in a later
/// scene removes its own object.
class QuillfenUtils : public Component {
public:
    static void describe(Fields<QuillfenUtils>& f);
    void whenCreated() override;

    // The launch velocity that carries a body from the start to the target at `angle`
    // degrees of elevation under the world's physics gravity, or
    // nothing when there is no such velocity: an angle not strictly between 0 and 90, no
    // horizontal distance, no gravity, or a target out of reach at that angle.
    static std::optional<Vec3> BallisticVel(const World& world, Vec3 startPosition, Vec3 Target, float angle);
    static std::optional<Vec3> BallisticVel(const World& world, Vec3 Target, float angle);
    // The same with the gravity's length given.
    static std::optional<Vec3> ballisticVelocity(Vec3 relativeTarget, float angle, float gravity);

    // Straight on, without gravity or drag.
    static Vec3 FutureRigidbodyPosition(float time, Vec3 velocity, Vec3 startPosition);

    // `amount` dashes of `steps` positions of the body's path under gravity and its linear
    // drag, each after a random gap of 40 to 79 sub-steps (one physics step divided by the
    // solver's velocity iterations). Written into `out`, whose storage is reused.
    void Plot(const RigidBody& rigidbody, Vec3 pos, Vec3 velocity, int steps, int amount, std::vector<Vec3>& out) const;
    struct PlotSettings {
        Vec3 gravity;
        float fixedStep;
        int velocityIterations;
        float drag;
    };
    static void plotPath(const PlotSettings& s, Random& random, Vec3 pos, Vec3 velocity, int steps, int amount,
                         std::vector<Vec3>& out);

    // The first touch's movement since the last frame in pixels while the pointer is held,
    // else (0, 0).
    static std::array<float, 2> GetMouseInput(World& world);

    // What the last GetMouseInput found, for dumps.
    float xMovement() const { return xMovement_; }
    float yMovement() const { return yMovement_; }

private:
    float xMovement_ = 0;
    float yMovement_ = 0;
};

}  // namespace qf
