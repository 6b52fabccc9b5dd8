#include "shooting/quillfen_utils.hpp"

#include <cmath>

#include "platform/input/input_state.hpp"
#include "platform/math/random.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

constexpr float kDegToRad = 0.017453292f;

Vec3 worldGravity() {
    if (!World::hasCurrent()) return {};
    const PhysicsSystem* physics = PhysicsSystem::of(World::current());
    return physics ? physics->gravity() : Vec3{};
}

}  // namespace

void QuillfenUtils::describe(Fields<QuillfenUtils>& f) {
    f.state("xMovement", &QuillfenUtils::xMovement);
    f.state("yMovement", &QuillfenUtils::yMovement);
}

void QuillfenUtils::whenCreated() {
    world().publish(*this, InstancePolicy::FirstSurvivesLoads);
}

std::optional<Vec3> QuillfenUtils::ballisticVelocity(Vec3 d, float angle, float gravity) {
    if (!(angle > 0 && angle < 90) || !(gravity > 0)) return std::nullopt;
    const float h = d.y;
    d.y = 0;
    float r = length(d);
    if (!(r > 0)) return std::nullopt;
    const float a = angle * kDegToRad;
    const float tanA = std::tan(a);
    d.y = r * tanA;
    r += h / tanA;
    // A target above the line of the launch angle gives a negative radicand: out of reach.
    const float radicand = r * gravity / std::sin(2 * a);
    if (!(radicand >= 0) || !std::isfinite(radicand)) return std::nullopt;
    const Vec3 v = normalized(d) * std::sqrt(radicand);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
    return v;
}

std::optional<Vec3> QuillfenUtils::BallisticVel(Vec3 startPosition, Vec3 Target, float angle) {
    return ballisticVelocity(Target - startPosition, angle, length(worldGravity()));
}

std::optional<Vec3> QuillfenUtils::BallisticVel(Vec3 Target, float angle) {
    return ballisticVelocity(Target, angle, length(worldGravity()));
}

Vec3 QuillfenUtils::FutureRigidbodyPosition(float time, Vec3 velocity, Vec3 startPosition) {
    return startPosition + velocity * time;
}

void QuillfenUtils::Plot(const RigidBody& rigidbody, Vec3 pos, Vec3 velocity, int steps, int amount,
                         std::vector<Vec3>& out) const {
    const PhysicsSystem* physics = PhysicsSystem::of(world());
    const PlotSettings s{physics ? physics->gravity() : Vec3{}, physics ? physics->fixedStep() : time().fixedDeltaTime,
                         physics ? physics->defaultVelocityIterations() : 6, rigidbody.drag};
    plotPath(s, pos, velocity, steps, amount, out);
}

void QuillfenUtils::plotPath(const PlotSettings& s, Vec3 pos, Vec3 velocity, int steps, int amount,
                             std::vector<Vec3>& out) {
    out.clear();
    if (steps <= 0 || amount <= 0 || s.velocityIterations <= 0) return;
    out.resize(static_cast<std::size_t>(steps) * static_cast<std::size_t>(amount));
    const float t = s.fixedStep / static_cast<float>(s.velocityIterations);
    const Vec3 gravityStep = s.gravity * (t * t);
    const float dragFactor = 1 - t * s.drag;
    Vec3 moveStep = velocity * t;
    const auto advance = [&] {
        moveStep = (moveStep + gravityStep) * dragFactor;
        pos = pos + moveStep;
    };
    Random& random = gameRandom();
    for (int j = 0; j < amount; ++j) {
        // The gap's bound is drawn anew before every advance.
        for (int k = 0; k < random.range(40, 80); ++k) advance();
        for (int i = 0; i < steps; ++i) {
            advance();
            out[static_cast<std::size_t>(j) * static_cast<std::size_t>(steps) + static_cast<std::size_t>(i)] = pos;
        }
    }
}

std::array<float, 2> QuillfenUtils::GetMouseInput() {
    xMovement_ = 0;
    yMovement_ = 0;
    if (World::hasCurrent()) {
        const InputState& input = World::current().input();
        if (input.pointerHeld()) {
            xMovement_ = input.touchDelta().x;
            yMovement_ = input.touchDelta().y;
        }
    }
    return {xMovement_, yMovement_};
}

}  // namespace qf
