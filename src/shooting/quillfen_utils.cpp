/*
 * Solves for the launch velocity that brings a body to a target, lays out dashed flight paths and
 * reads the finger's drag. Both BallisticVel forms take gravity from the world's physics and pass
 * its length to ballisticVelocity, which works on plain numbers. Plot likewise gathers its
 * settings from the world and hands them to plotPath, so the arithmetic of both can run without a
 * world. Input that has no answer gives an empty optional or an empty vector, which callers must
 * expect.
 */
#include "shooting/quillfen_utils.hpp"

#include <cmath>

#include "platform/input/input_state.hpp"
#include "platform/math/fmath.hpp"
#include "platform/math/random.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

constexpr float kDegToRad = 0.017453292f;

// Without a physics system the result is zero, whose length fails the gravity check in
// ballisticVelocity, so the caller gets nothing instead of a wrong speed.
Vec3 worldGravity(const World& world) {
    const PhysicsSystem* physics = PhysicsSystem::of(world);
    return physics ? physics->gravity() : Vec3{};
}

}  // namespace

void QuillfenUtils::describe(Fields<QuillfenUtils>& f) {
    f.state("xMovement", &QuillfenUtils::xMovement);
    f.state("yMovement", &QuillfenUtils::yMovement);
}

void QuillfenUtils::whenCreated() { world().publish(*this, InstancePolicy::FirstSurvivesLoads); }

std::optional<Vec3> QuillfenUtils::ballisticVelocity(Vec3 d, float angle, float gravity) {
    // Negated comparisons refuse a NaN angle or gravity as well; at 90 degrees the cosine divided
    // by below would vanish.
    if (!(angle > 0 && angle < 90) || !(gravity > 0)) return std::nullopt;
    const double h = d.y;
    d.y = 0;
    const double r = length(d);
    if (!(r > 0)) return std::nullopt;
    const double a = angle * kDegToRad;
    const double cosA = qf::cos(a);
    // The path y = x tan a - g x^2 / (2 v^2 cos^2 a) passes through (r, h) for one speed; a
    // target on or above the line of the launch angle has none (on it, within rounding, the
    // speed is endless).
    const double rise = r * qf::tan(a) - h;
    if (!(rise > 1e-5 * r)) return std::nullopt;
    // For a target 10 m away at the same height, 45 degrees and gravity 9.81, rise is 10 and speed
    // is 10 / 0.7071 * sqrt(9.81 / 20), about 9.9 m/s.
    const double speed = r / cosA * std::sqrt(gravity / (2 * rise));
    if (!std::isfinite(speed)) return std::nullopt;
    const Vec3 flat = d * static_cast<float>(1 / r);
    const Vec3 v =
        (flat * static_cast<float>(cosA) + Vec3{0, static_cast<float>(qf::sin(a)), 0}) * static_cast<float>(speed);
    // A speed that is finite as a double can still overflow when narrowed to float.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
    return v;
}

std::optional<Vec3> QuillfenUtils::BallisticVel(const World& world, Vec3 startPosition, Vec3 Target, float angle) {
    return ballisticVelocity(Target - startPosition, angle, length(worldGravity(world)));
}

std::optional<Vec3> QuillfenUtils::BallisticVel(const World& world, Vec3 Target, float angle) {
    return ballisticVelocity(Target, angle, length(worldGravity(world)));
}

Vec3 QuillfenUtils::FutureRigidbodyPosition(float time, Vec3 velocity, Vec3 startPosition) {
    return startPosition + velocity * time;
}

void QuillfenUtils::Plot(const RigidBody& rigidbody, Vec3 pos, Vec3 velocity, int steps, int amount,
                         std::vector<Vec3>& out) const {
    const PhysicsSystem* physics = PhysicsSystem::of(world());
    const PlotSettings s{physics ? physics->gravity() : Vec3{}, time().fixedDeltaTime,
                         physics ? physics->defaultVelocityIterations() : 6, rigidbody.drag};
    plotPath(s, gameRandom(world()), pos, velocity, steps, amount, out);
}

void QuillfenUtils::plotPath(const PlotSettings& s, Random& random, Vec3 pos, Vec3 velocity, int steps, int amount,
                             std::vector<Vec3>& out) {
    out.clear();
    if (steps <= 0 || amount <= 0 || s.velocityIterations <= 0) return;
    out.resize(static_cast<std::size_t>(steps) * static_cast<std::size_t>(amount));
    // A 0.02 s physics step with 6 iterations gives sub-steps of about 0.0033 s. moveStep is the
    // distance covered in one sub-step, not a velocity, so gravity is scaled by t twice.
    const float t = s.fixedStep / static_cast<float>(s.velocityIterations);
    const Vec3 gravityStep = s.gravity * (t * t);
    const float dragFactor = 1 - t * s.drag;
    Vec3 moveStep = velocity * t;
    const auto advance = [&] {
        moveStep = (moveStep + gravityStep) * dragFactor;
        pos = pos + moveStep;
    };
    for (int j = 0; j < amount; ++j) {
        // The gap's bound is drawn anew before every advance.
        for (int k = 0; k < random.range(40, 80); ++k) advance();
        for (int i = 0; i < steps; ++i) {
            advance();
            // Dashes lie back to back: with 3 steps, the second dash (j = 1) fills entries 3 to 5.
            // Positions passed during a gap are not stored.
            out[static_cast<std::size_t>(j) * static_cast<std::size_t>(steps) + static_cast<std::size_t>(i)] = pos;
        }
    }
}

std::array<float, 2> QuillfenUtils::GetMouseInput(World& world) {
    std::array<float, 2> movement{0, 0};
    if (const InputState& input = world.input(); input.pointerHeld())
        movement = {input.touchDelta().x, input.touchDelta().y};
    // Kept by the world's utility component, for dumps.
    if (QuillfenUtils* utils = world.instance<QuillfenUtils>()) {
        utils->xMovement_ = movement[0];
        utils->yMovement_ = movement[1];
    }
    return movement;
}

}  // namespace qf
