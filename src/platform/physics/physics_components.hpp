#pragma once
// Scene components of physics: rigid bodies, box, sphere and capsule colliders, the character
// mover and joints. Each one keeps a matching entry in its world's PhysicsSystem while it is
// enabled on an active object; game code talks to the components only.
#include <span>

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class PhysicsSystem;
class PhysicsWorld;

// Every physics component type, by name, for scene data (idempotent).
void registerPhysicsTypes();

class RigidBody final : public Component {
public:
    float mass = 1;
    float drag = 0;  // velocity scaled by 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f;
    // 0 lets it slide along walls instead of hanging on them while it presses into them.
    float friction = 0.6f;
    bool kinematic = false;  // "isKinematic" in data: moved by its owner only
    bool useGravity = true;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool continuous = false;  // always swept; otherwise only once it is fast
    static void describe(Fields<RigidBody>& f);

    void whenEnabled() override;
    void whenDisabled() override;

    // Setters take effect at once; the fields above may also be written directly, and are
    // applied before the next step.
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    Vec3 angularVelocity() const;  // radians per second about each world axis
    void setAngularVelocity(Vec3 angularVelocity);
    // Changes the velocity at once, whatever the mass; ignored while kinematic.
    void addVelocityChange(Vec3 change);

    // The body's own pose; equals the object's after each step.
    Vec3 position() const;
    Quat rotation() const;
    // Teleports body and object together.
    void setPosition(Vec3 position);
    void setRotation(Quat rotation);
    // Kinematic: travels there during the next step, pushing what is in the way.
    // A later target in one step replaces an earlier one; moveBy adds to it instead.
    void movePosition(Vec3 position);
    void moveBy(Vec3 offset);
    void moveRotation(Quat rotation);

    void setKinematic(bool value);
    bool isKinematic() const { return kinematic; }
    void setUseGravity(bool value);
    bool usesGravity() const { return useGravity; }
    void setMass(float value);
    bool isSleeping() const;
    void wakeUp();
    // In its world's simulation now (enabled on an active object with a physics system).
    bool inSimulation() const;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    BodyId id_{};
    // What the body was last given, to notice fields written directly.
    BodyDef applied_{};
    // The object's world pose as last written or pushed, and the body's at that moment.
    Vec3 objectPos_{};
    Quat objectRot_{};
    Vec3 bodyPos_{};
    Quat bodyRot_{};
    // Velocity asked for while out of the simulation, handed over on entry.
    Vec3 pendingVelocity_{}, pendingAngular_{};
    int depth_ = 0;
    uint64_t serial_ = 0;
};

// Common part of the box, sphere and capsule colliders.
class Collider : public Component {
public:
    Vec3 center{};  // in the object's own (scaled) frame
    bool isTrigger = false;
    // The shape keeps the size its fields give whatever the object's scale (the centre's offset
    // still scales): an object that pulses or pops keeps its collider as it was.
    bool fixedSize = false;

    void whenEnabled() override;
    void whenDisabled() override;

    // The rigid body it moves with: on its object or the nearest parent; nullptr when static.
    RigidBody* attachedBody() const;

protected:
    template <class T>
    static void describeCommon(Fields<T>& f) {
        f.set("center", &T::center);
        f.set("isTrigger", &T::isTrigger);
        f.set("fixedSize", &T::fixedSize);
    }
    // The unscaled shape, its turn relative to the object and the object scale seen by it.
    virtual Shape shape() const = 0;
    virtual Quat shapeTurn() const { return Quat::identity(); }
    virtual Vec3 shapeScale(Vec3 lossyScale) const { return lossyScale; }
    // The fields that make the shape (contiguous bytes of this object), set by each type's
    // constructor, so that a step can tell a collider is unchanged without building its shape.
    void watchShapeFields(const void* first, const void* end) {
        watched_ = first;
        watchedBytes_ = static_cast<unsigned>(static_cast<const char*>(end) - static_cast<const char*>(first));
    }
    // The watched bytes as they are now and as built are the same.
    bool shapeFieldsAsBuilt() const {
        const auto* now = static_cast<const unsigned char*>(watched_);
        for (unsigned i = 0; i < watchedBytes_; ++i)
            if (now[i] != builtWatched_[i]) return false;
        return true;
    }

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    ColliderId id_{};
    Handle<RigidBody> body_;
    bool builtAttached_ = false;
    bool pending_ = false;  // on the system's list of colliders to bring over at the next step
    uint64_t serial_ = 0;   // registration order, which the list keeps
    bool built_ = false;    // tried once with the values below (a failed build waits for a change)
    Shape builtShape_{};
    bool builtTrigger_ = false;
    int builtLayer_ = 0;
    Vec3 builtScale_{};
    Vec3 builtCenter_{};
    const void* watched_ = nullptr;
    unsigned watchedBytes_ = 0;
    unsigned char builtWatched_[16]{};
    // World pose when static; pose relative to the body when attached.
    Vec3 builtPos_{};
    Quat builtRot_{};
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    static void describe(Fields<BoxCollider>& f);
    BoxCollider() { watchShapeFields(&size, &size + 1); }

protected:
    Shape shape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    static void describe(Fields<SphereCollider>& f);
    SphereCollider() { watchShapeFields(&radius, &radius + 1); }

protected:
    Shape shape() const override;
};

enum class CapsuleDirection { X, Y, Z };
QF_ENUM_MEMBERS(CapsuleDirection, {"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z});

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;  // total, caps included
    CapsuleDirection direction = CapsuleDirection::Y;
    static void describe(Fields<CapsuleCollider>& f);
    CapsuleCollider() { watchShapeFields(&radius, &direction + 1); }

protected:
    Shape shape() const override;
    Quat shapeTurn() const override;
    Vec3 shapeScale(Vec3 lossyScale) const override;
};

// What a character mover reports about an obstacle it touched while moving.
struct CharacterMoverHit {
    Handle<Component> collider;  // the collider (or other mover) touched
    Handle<SceneObject> object;
    Handle<RigidBody> body;  // the rigid body of that collider, if any
    Vec3 point{};
    Vec3 normal{};
    Vec3 moveDirection{};  // unit direction of the whole requested move
    float moveLength = 0;
};

// Implemented by components that want to hear about their object's character mover hits.
class CharacterHitHandler {
public:
    virtual ~CharacterHitHandler() = default;
    virtual void characterHit(const CharacterMoverHit& hit) = 0;
};

// An upright capsule moved by game code with collide-and-slide; its object follows it.
// Radius and height a character mover may have, in world units: far beyond any character.
inline constexpr float kMaxMoverSize = 1000;

class CharacterMover final : public Component {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;
    float skinWidth = 0.08f;
    float stepOffset = 0.3f;
    float slopeLimit = 45;  // degrees
    static void describe(Fields<CharacterMover>& f);

    void checkLoaded() const override;  // the skin and the step fit the capsule
    void whenEnabled() override;
    void whenDisabled() override;

    // Slides by displacement, climbing steps and refusing steep slopes; tells the object's
    // CharacterHitHandler components about each obstacle touched. Does nothing while the mover
    // is out of the simulation.
    MoveResult move(Vec3 displacement);
    bool isGrounded() const;
    // Distance actually moved by the last move, per second of the frame it ran in.
    Vec3 velocity() const { return velocity_; }

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    CharacterId id_{};
    CharacterDef builtDef_{};
    Vec3 builtScale_{};
    Vec3 objectPos_{};
    Vec3 velocity_{};
};

// Common part of the joints: ties the rigid body on its object to connectedBody, or to the
// world when connectedBody is not set.
class Joint : public Component {
public:
    Handle<RigidBody> connectedBody;
    Vec3 anchor{};  // in the object's own frame

    void whenEnabled() override;
    void whenDisabled() override;
    bool isConnected() const;

protected:
    template <class T>
    static void describeCommon(Fields<T>& f) {
        f.set("connectedBody", &T::connectedBody);
        f.set("anchor", &T::anchor);
    }
    virtual JointId create(PhysicsWorld& world, BodyId own, BodyId other, Vec3 worldAnchor, Quat frame) = 0;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    JointId id_{};
    bool complained_ = false;  // the missing-body error is logged once
};

class BallJoint : public Joint {
public:
    static void describe(Fields<BallJoint>& f);

protected:
    JointId create(PhysicsWorld& world, BodyId own, BodyId other, Vec3 worldAnchor, Quat frame) override;
};

// Twists about the object's X axis within +-twist degrees; swings the other two within swing.
class ConeTwistJoint : public Joint {
public:
    float swing = 45;
    float twist = 20;
    static void describe(Fields<ConeTwistJoint>& f);

protected:
    JointId create(PhysicsWorld& world, BodyId own, BodyId other, Vec3 worldAnchor, Quat frame) override;
};

}  // namespace qf
