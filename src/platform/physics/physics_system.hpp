#pragma once
// The physics of one world: keeps the simulation in step with the scene's physics components,
// steps it once per fixed step, writes moving bodies back to their objects and delivers the
// step's trigger and collision notifications. Game code reaches it through physics(world()).
//
// Create it after its world and add it with world.addSystem(); it takes itself out of the
// world again when it goes, so it must not outlive the world.
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/project_settings.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/scene/world.hpp"

namespace qf {

class PhysicsWorld;

struct RaycastHit {
    Handle<Component> collider;  // the collider component hit (or a character mover)
    Handle<SceneObject> object;
    Handle<RigidBody> body;  // the rigid body of that collider, if any
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

class PhysicsSystem final : public WorldSystem {
public:
    PhysicsSystem(World& world, const ProjectSettings& settings);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system of a world, or nullptr when it has none.
    static PhysicsSystem* of(const World& world);

    void physicsStep(World& world, float step) override;
    // A new scene's colliders are built as it loads, not in its first frame of play.
    void sceneLoaded(World& world) override;

    // ---- queries; they see every change game code made since the last step ----

    // Nearest collider along dir within maxDistance on a layer in mask.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 dir, float maxDistance = std::numeric_limits<float>::infinity(),
                                      LayerMask mask = LayerMask::all(), bool hitTriggers = true);
    // Any solid collider on a layer in mask touching the sphere.
    bool checkSphere(Vec3 center, float radius, LayerMask mask = LayerMask::all());
    // Clears out and fills it with each solid collider touching the sphere; returns the count.
    size_t overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Handle<Component>>& out);

    // Room for `copies` copies of an inactive template's bodies and colliders, so a pool of them
    // joins the simulation later, one by one as each is first used, without allocating.
    void reserveCopies(const SceneObject& original, int copies);

    // The layer the project names so (0-31), or -1 when no layer has that name.
    int layerNamed(std::string_view name) const;

    // Collider outlines and the last step's contact points in world space (see PhysicsWorld).
    void debugLines(std::vector<DebugLine>& out, bool contacts) const;

    Vec3 gravity() const;
    void setGravity(Vec3 gravity);
    int defaultVelocityIterations() const;
    // Objects each step walks, against all in the world (see PhysicsWorld).
    std::size_t walkedObjectCount() const;
    std::size_t objectCount() const;

private:
    friend class RigidBody;
    friend class Collider;
    friend class CharacterMover;
    friend class Joint;

    PhysicsWorld& sim() { return *sim_; }
    const PhysicsWorld& sim() const { return *sim_; }

    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addMover(CharacterMover& mover);
    void removeMover(CharacterMover& mover);
    void buildMover(CharacterMover& mover);
    MoveResult moveMover(CharacterMover& mover, Vec3 displacement);
    void addJoint(Joint& joint);
    void removeJoint(Joint& joint);

    // Brings the simulation up to date with the scene: attachments, fields, poses, joints.
    void prepare();
    void syncBody(RigidBody& body);
    void applyBodyFields(RigidBody& body);
    void syncCollider(Collider& collider);
    void syncMover(CharacterMover& mover);
    void syncJoint(Joint& joint);
    void writeBack();
    void deliverEvents();
    void deliverTo(SceneObject& object, bool trigger, const Contact& contact);
    void deliverHits();
    RigidBody* nearestBody(const Collider& collider) const;

    World& world_;
    std::array<std::string, 32> layerNames_;
    std::unique_ptr<PhysicsWorld> sim_;
    std::vector<RigidBody*> bodies_;  // parents before children, so write-back carries children right
    std::vector<Collider*> colliders_;
    // Colliders to bring over at the next step: new, attached to a body, failed to build, or
    // static on an object that moved; a static one that is up to date costs nothing.
    std::vector<Collider*> pending_;
    std::vector<CharacterMover*> movers_;
    std::vector<Joint*> joints_;
    std::vector<ContactEvent> events_;
    // Hits of character moves being delivered; a move made by a hit handler appends to them.
    struct PendingHit {
        Handle<CharacterMover> mover;
        CharacterHit hit;
    };
    std::vector<PendingHit> hits_;
    int hitDelivery_ = 0;
    std::vector<ColliderId> overlaps_;
    // Objects of static colliders brought up to date in this prepare(), whose moved flag goes after.
    std::vector<SceneObject*> seenPoses_;
    uint64_t nextSerial_ = 0;
    bool attachmentsDirty_ = false;
    bool orderDirty_ = false;
};

// A world's physics, for game code.
PhysicsSystem& physics(World& world);
bool hasPhysics(World& world);

}  // namespace qf
