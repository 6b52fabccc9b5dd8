#pragma once

// Plain data exchanged with the physics world: handles, shape and object definitions, contact events
// and query results. Nothing here depends on the simulation library.

#include <array>
#include <cstdint>
#include <variant>

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"

namespace qf {

// Handle to something owned by the physics world. A slot plus a generation, so a handle kept after
// its object was removed is recognised as dead instead of reaching a reused slot. Generation 0 is
// "none".
template <typename Tag>
struct PhysicsHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;

    constexpr bool isNone() const { return generation == 0; }
    friend constexpr bool operator==(PhysicsHandle, PhysicsHandle) = default;
    friend constexpr auto operator<=>(PhysicsHandle, PhysicsHandle) = default;
};

using ColliderId = PhysicsHandle<struct ColliderTag>;
using BodyId = PhysicsHandle<struct BodyTag>;
using CharacterId = PhysicsHandle<struct CharacterTag>;
using JointId = PhysicsHandle<struct JointTag>;

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    // Constraint solver iterations per step.
    int velocityIterations = 6;
    // Sleeping static colliders are left out of the per-step walk over every object, which would
    // do nothing with them; pair searches and queries still find them. Results are the same.
    bool walkOnlyWhatMoves = true;
    // Bit j of entry i set: layer i may touch layer j. A pair touches only if both entries allow it.
    std::array<uint32_t, kPhysicsLayerCount> layerCollisionMasks = [] {
        std::array<uint32_t, kPhysicsLayerCount> all{};
        all.fill(kAllLayers);
        return all;
    }();
};

struct BoxShape {
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
};
struct SphereShape {
    float radius = 0.5f;
};
// Axis along local Y; height is the total height including both caps.
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;
};
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape>;

struct ColliderDef {
    Shape shape = BoxShape{};
    // Offset of the shape in the collider's own (scaled) frame.
    Vec3 center{};
    // Reports overlaps instead of pushing things apart.
    bool trigger = false;
    int layer = 0;
    // The body it moves with; none makes it static.
    BodyId body{};
    // Echoed back in events and hits (the owning component's id).
    uint64_t userData = 0;
    // World pose of a static collider.
    Vec3 position{};
    Quat rotation{};
    // Pose relative to the body when attached to one.
    Vec3 localPos{};
    Quat localRot{};
    // Scale of the owning object; boxes scale per axis, spheres by the largest axis, capsules by
    // the largest of X and Z for the radius and Y for the height.
    Vec3 scale{1, 1, 1};
};

enum class ContinuousMode : uint8_t {
    // Swept detection once speed * step exceeds the smallest shape extent.
    Auto,
    Always,
    Never,
};

struct BodyDef {
    float mass = 1.0f;
    // Velocity is scaled by 1 / (1 + drag * dt) each step.
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    // Against what it touches; the two frictions of a contact multiply.
    float friction = 0.6f;
    // Moved only by the owner; pushes dynamic bodies but is not pushed.
    bool kinematic = false;
    bool useGravity = true;
    std::array<bool, 3> freezePos{};
    std::array<bool, 3> freezeRot{};
    Vec3 position{};
    Quat rotation{};
    ContinuousMode continuous = ContinuousMode::Auto;
};

struct CharacterDef {
    float radius = 0.5f;
    // Total capsule height including caps.
    float height = 2.0f;
    // Capsule centre relative to the character position.
    Vec3 center{};
    // Gap kept between the capsule and obstacles.
    float skinWidth = 0.08f;
    // Highest ledge climbed without jumping.
    float stepOffset = 0.3f;
    // Steepest walkable slope, in degrees.
    float slopeLimit = 45.0f;
    int layer = 0;
    uint64_t userData = 0;
    Vec3 position{};
};

struct ContactEvent {
    enum class Kind : uint8_t { TriggerEnter, CollisionEnter };
    Kind kind = Kind::TriggerEnter;
    // Each touching pair is reported twice, once with each collider as `self`.
    ColliderId self, other;
    uint64_t selfUser = 0, otherUser = 0;
    Vec3 point{};
    // Points from `other` towards `self` (the way self is pushed out).
    Vec3 normal{};
    // Velocity of self minus velocity of other just before the step that made the contact.
    Vec3 relativeVelocity{};
};

struct RayHit {
    ColliderId collider;
    uint64_t user = 0;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0.0f;
};

struct CharacterHit {
    ColliderId collider;
    uint64_t user = 0;
    Vec3 point{};
    Vec3 normal{};
    // Unit direction of the whole requested move and its length.
    Vec3 moveDirection{};
    float moveLength = 0.0f;
};

struct MoveResult {
    bool grounded = false;
    // Any obstacle was touched above, beside or below.
    bool collidedSides = false, collidedAbove = false, collidedBelow = false;
    Vec3 position{};
};

// A segment of the world's debug picture (world space) and what it belongs to.
struct DebugLine {
    enum class Kind : uint8_t { Static, Moving, Sleeping, Trigger, Contact };
    Vec3 from{};
    Vec3 to{};
    Kind kind = Kind::Static;
};

}  // namespace qf
