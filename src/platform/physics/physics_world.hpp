#pragma once

// The 3D physics world: rigid bodies, colliders, contact events of each fixed step, queries, the
// character mover and joints, all addressed by handles. Components of the scene layer wrap it.
//
// Usage per fixed step: apply the owners' changes (poses of static colliders, velocity changes,
// kinematic moves), call step(), then read events() before the next step.
//
// Functions taking a handle assert that it is live; isLive() tells beforehand. Bad definition
// values (negative sizes, layer out of range, non-positive mass) throw std::invalid_argument naming
// the field.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.hpp"

namespace qf {

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const;
    void setGravity(Vec3 gravity);
    Vec3 gravity() const;

    // ---- stepping ----

    // Advances exactly one step of dt seconds: the world's fixed step, which the caller owns.
    void step(float dt);
    // Files the resting statics into the broadphase's tree of settled objects now, as the second
    // step would, so a level just built does not pay for it in play.
    void settleStatics();
    // Enter notifications of the last step, in a deterministic order. Valid until the next step.
    const std::vector<ContactEvent>& events() const;
    // Objects the step walks one by one, and all objects in the world: sleeping statics are not
    // walked (see PhysicsSettings).
    std::size_t walkedObjectCount() const;
    std::size_t objectCount() const;

    // ---- colliders ----

    ColliderId addCollider(const ColliderDef& def);
    // Removing a body's collider rebuilds the body's shape; its pair state is forgotten.
    void removeCollider(ColliderId id);
    bool isLive(ColliderId id) const;
    // A disabled collider leaves the world at once; enabling it again reports fresh enters.
    void setColliderEnabled(ColliderId id, bool enabled);
    bool colliderEnabled(ColliderId id) const;
    // Pose and scale of a static collider (one without a body).
    void setColliderPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale = {1, 1, 1});
    uint64_t colliderUser(ColliderId id) const;
    int colliderLayer(ColliderId id) const;
    bool colliderIsTrigger(ColliderId id) const;

    // ---- bodies ----

    BodyId addBody(const BodyDef& def);
    // Colliders still attached stay in place as static colliders; joints on the body are removed.
    void removeBody(BodyId id);
    bool isLive(BodyId id) const;
    // Room for this many more bodies and colliders (the bodies with room for this many colliders
    // each), so adding them later allocates nothing: for pools of copies that join while played.
    void reserve(std::size_t bodies, std::size_t colliders, std::size_t collidersPerBody);
    // A disabled body and its colliders leave the world; its velocity is kept for when it returns.
    void setBodyEnabled(BodyId id, bool enabled);

    Vec3 position(BodyId id) const;
    Quat rotation(BodyId id) const;
    // Teleports: no sweep, no push on things in the way.
    void setPosition(BodyId id, Vec3 position);
    void setRotation(BodyId id, Quat rotation);
    // Both at once, updating the body's bounds once.
    void setPose(BodyId id, Vec3 position, Quat rotation);
    Vec3 velocity(BodyId id) const;
    void setVelocity(BodyId id, Vec3 velocity);
    // Radians per second about each world axis.
    Vec3 angularVelocity(BodyId id) const;
    void setAngularVelocity(BodyId id, Vec3 angularVelocity);
    // Changes the velocity at once; the mass plays no part.
    void addVelocityChange(BodyId id, Vec3 change);
    // Kinematic: travels there during the next step, pushing what is in the way. Dynamic: placed
    // there at the start of the next step.
    // A later target in the same step replaces an earlier one; position() answers the pending
    // target, so moves meant to add up go through moveBy.
    void movePosition(BodyId id, Vec3 position);
    // Adds to this step's target (or to the pose, if none yet), so two movers in one step both count.
    void moveBy(BodyId id, Vec3 offset);
    void moveRotation(BodyId id, Quat rotation);
    void setKinematic(BodyId id, bool kinematic);
    bool isKinematic(BodyId id) const;
    void setUseGravity(BodyId id, bool useGravity);
    bool usesGravity(BodyId id) const;
    void setMass(BodyId id, float mass);
    float mass(BodyId id) const;
    void setDrag(BodyId id, float linearDrag, float angularDrag);
    void setFriction(BodyId id, float friction);
    void setFreezePosition(BodyId id, std::array<bool, 3> frozen);
    void setFreezeRotation(BodyId id, std::array<bool, 3> frozen);
    void setContinuous(BodyId id, ContinuousMode mode);
    void wake(BodyId id);
    bool isSleeping(BodyId id) const;

    // ---- queries ----

    // Nearest hit along dir (normalised here) within maxDistance, on layers in layerMask.
    std::optional<RayHit> rayCast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t layerMask = kAllLayers,
                                  bool hitTriggers = false) const;
    // Any enabled non-trigger collider on a layer in layerMask touching the sphere.
    bool overlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers) const;
    // Same test; clears `out` and fills it with each touching collider once. Returns out.size().
    size_t overlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<ColliderId>& out) const;

    // ---- character mover ----

    using CharacterHitFn = std::function<void(const CharacterHit&)>;

    CharacterId addCharacter(const CharacterDef& def);
    void removeCharacter(CharacterId id);
    bool isLive(CharacterId id) const;
    // Collide-and-slide by `displacement`, climbing steps up to stepOffset and refusing slopes
    // steeper than slopeLimit. Calls onHit once per obstacle collider touched.
    MoveResult move(CharacterId id, Vec3 displacement, const CharacterHitFn& onHit = {});
    bool isGrounded(CharacterId id) const;
    Vec3 characterPosition(CharacterId id) const;
    void setCharacterPosition(CharacterId id, Vec3 position);
    // The collider standing for the character in events, rays and overlaps.
    ColliderId characterCollider(CharacterId id) const;
    void setCharacterEnabled(CharacterId id, bool enabled);

    // ---- joints ----

    // b may be none to pin a to the world.
    JointId addBallJoint(BodyId a, BodyId b, Vec3 worldAnchor);
    // worldFrame's X axis is the twist axis; swing is limited to swingDeg about the other two.
    JointId addConeTwistJoint(BodyId a, BodyId b, Vec3 worldAnchor, Quat worldFrame, float swingDeg, float twistDeg);
    void removeJoint(JointId id);
    bool isLive(JointId id) const;

    // ---- debug picture ----

    // Outlines of every collider in the world and, when asked, a cross with the normal at
    // each contact point of the last step. Clears `out` and reuses its storage.
    void debugLines(std::vector<DebugLine>& out, bool contacts) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qf
