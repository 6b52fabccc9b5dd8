#pragma once
// The physics world's inside, shared by the files of its parts: the body and collider store
// (physics_store), the step and its contact events (physics_step), queries (physics_queries), the
// character mover (physics_mover) and joints (physics_joints). Only those files include it.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/physics_heap.hpp"
#include "platform/physics/physics_world.hpp"

namespace qf {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// Manifold points further apart than this are speculative, not a touch.
constexpr float kTouchMargin = 0.01f;
// Shape used by a body that has no solid collider, so it still integrates.
constexpr float kPlaceholderRadius = 0.05f;
constexpr int kCharacterIterations = 4;

// What a simulation object's user index says it stands for; user index 2 holds the slot and
// user index 3 its place in the world's full object order.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2 };

// The library's world with its object list open to us, so sleeping statics can be kept off it.
struct ListedWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    btCollisionObjectArray& objectList() { return m_collisionObjects; }

    // Predictive contacts are made only for bodies given a swept-motion threshold, which ours
    // never are; the library's own pass would integrate every body once more to find that out.
    void createPredictiveContacts(btScalar timeStep) override {
        releasePredictiveContacts();
        bool swept = false;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            m_nonStaticRigidBodies[i]->setHitFraction(1.f);
            swept = swept || m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
        }
        if (swept) btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    }
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) {
    btQuaternion r(q.x, q.y, q.z, q.w);
    float len = r.length();
    return len > 1e-6f ? r / len : btQuaternion::getIdentity();
}
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform makeTransform(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

inline bool layersAllow(const std::array<uint32_t, kPhysicsLayerCount>& masks, int a, int b) {
    return ((masks[a] >> b) & 1u) && ((masks[b] >> a) & 1u);
}

// Per-child layer filter inside compound shapes. Shapes made by a world carry a pointer to its
// mask table and their layer; anything else (query shapes) is let through and filtered later.
inline bool childShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* masks = static_cast<const std::array<uint32_t, kPhysicsLayerCount>*>(a->getUserPointer());
    if (!masks || !b->getUserPointer()) return true;
    return layersAllow(*masks, a->getUserIndex(), b->getUserIndex());
}

[[noreturn]] inline void badDef(const char* what, const std::string& problem) {
    throw std::invalid_argument(std::string("physics: ") + what + ": " + problem);
}

inline void checkPositive(const char* what, float v) {
    if (!(v > 0.0f) || !std::isfinite(v)) badDef(what, "must be a positive number, got " + std::to_string(v));
}

inline void checkLayer(const char* what, int layer) {
    if (layer < 0 || layer >= kPhysicsLayerCount) badDef(what, "layer must be 0..31, got " + std::to_string(layer));
}

inline float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

struct BuiltShape {
    std::unique_ptr<btConvexShape> shape;
    // Smallest half size, for continuous detection.
    float minExtent = 0;
};

BuiltShape buildShape(const Shape& shape, Vec3 scale);

// Adds unused records until `count` are free, each primed by `prime`. They go under the free
// slots already there, lowest on top, so slots are handed out in the order they would be without
// the reservation.
template <typename Rec, typename Prime>
inline void reserveSlots(std::vector<Rec>& recs, std::vector<uint32_t>& freeSlots, std::size_t count, Prime prime) {
    if (freeSlots.size() >= count) return;
    const std::size_t first = recs.size();
    const std::size_t added = count - freeSlots.size();
    recs.reserve(first + added);
    for (std::size_t i = 0; i < added; ++i) prime(recs.emplace_back());
    freeSlots.reserve(recs.capacity());
    freeSlots.insert(freeSlots.begin(), added, 0);
    for (std::size_t i = 0; i < added; ++i) freeSlots[i] = static_cast<uint32_t>(first + added - 1 - i);
}

template <typename Rec, typename Id>
Id allocSlot(std::vector<Rec>& recs, std::vector<uint32_t>& freeSlots) {
    uint32_t slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(recs.size());
        recs.emplace_back();
        // Every slot may come back to the free list; room for it now keeps removal allocation-free.
        freeSlots.reserve(recs.capacity());
    }
    Rec& r = recs[slot];
    r.live = true;
    ++r.generation;
    if (r.generation == 0) r.generation = 1;
    return Id{slot, r.generation};
}

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    enum class Motion : uint8_t { Static, Kinematic, Dynamic };

    struct ColliderRec {
        uint32_t generation = 0;
        bool live = false;
        bool enabled = true;
        bool inWorld = false;
        bool trigger = false;
        int layer = 0;
        uint64_t user = 0;
        Shape shapeDef;
        Vec3 center{};
        Vec3 scale{1, 1, 1};
        float minExtent = 0;
        // World pose when static, pose relative to the body when attached.
        btTransform pose = btTransform::getIdentity();
        uint32_t body = kNoSlot;
        uint32_t character = kNoSlot;
        std::unique_ptr<btConvexShape> shape;
        // Own simulation object: static colliders, triggers and characters. Solid colliders of a
        // body are children of the body's compound shape instead.
        std::unique_ptr<btCollisionObject> object;

        btTransform shapeOffset() const {
            return btTransform(btQuaternion::getIdentity(),
                               btVector3(center.x * scale.x, center.y * scale.y, center.z * scale.z));
        }
    };

    struct BodyRec {
        uint32_t generation = 0;
        bool live = false;
        bool enabled = true;
        bool inWorld = false;
        bool kinematic = false;
        bool useGravity = true;
        float mass = 1;
        float linearDrag = 0, angularDrag = 0;
        std::array<bool, 3> freezePos{}, freezeRot{};
        ContinuousMode continuous = ContinuousMode::Auto;
        float minExtent = kPlaceholderRadius;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btCompoundShape> compound;
        // All attached colliders in attach order; solid ones in compound child order.
        std::vector<uint32_t> attached, solid;
        std::vector<uint32_t> joints;
        bool hasMovePos = false, hasMoveRot = false;
        btVector3 movePos{0, 0, 0};
        btQuaternion moveRot = btQuaternion::getIdentity();
        btVector3 stepStartPos{0, 0, 0}, stepStartVel{0, 0, 0};
        bool sweptThisStep = false;
        bool staleBox = false;  // placed since its broadphase box was last brought up to date
    };

    struct CharacterRec {
        uint32_t generation = 0;
        bool live = false;
        bool grounded = false;
        CharacterDef def;
        uint32_t collider = kNoSlot;
    };

    struct JointRec {
        uint32_t generation = 0;
        bool live = false;
        bool inWorld = false;
        uint32_t a = kNoSlot, b = kNoSlot;
        std::unique_ptr<btTypedConstraint> constraint;
    };

    // A touching pair of one step, keyed with the lower slot first.
    struct Touch {
        ColliderId a, b;
        ContactEvent::Kind kind;
        btVector3 point, normalOnA;
    };

    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            return impl->objectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                         static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    // First member: the physics library's allocator is in place before any of its objects exist.
    struct HeapFirst {
        HeapFirst() { installPhysicsHeap(); }
    } heapFirst;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    ListedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btSphereShape placeholder{kPlaceholderRadius};
    // Reused by sphere queries and trigger sweeps.
    mutable btSphereShape querySphere{1.0f};
    mutable btCollisionObject queryObject;

    std::vector<ColliderRec> colliders;
    std::vector<BodyRec> bodies;
    std::vector<CharacterRec> characters;
    std::vector<JointRec> joints;
    std::vector<uint32_t> freeColliders, freeBodies, freeCharacters, freeJoints;

    std::vector<Touch> touches, previousTouches;
    std::vector<ContactEvent> events;

    // Every object in the world, in the order the library would keep them all in its list (its
    // removal moves the last object into the gap). Its list holds the walked part of this, in
    // the same order.
    std::vector<btCollisionObject*> members;
    int balancedSettledLeaves = 0;
    // Statics filed as the level loaded, ahead of the step that would have filed them.
    struct EarlySettle {
        bool active = false;
        bool noteFixedLeft = false;
        bool disturbed = false;  // one of them left or moved before that step
        int stepsLeft = 0;
        int stage = 0;
        std::vector<btDbvtProxy*> proxies;
    } early;
    std::vector<CharacterHit> pendingHits;
    std::vector<ColliderId> reportedHits;
    // Live colliders on each layer, and the layers that have any: a query on layers with none
    // has its answer without a walk of the broadphase.
    std::array<uint32_t, kPhysicsLayerCount> collidersOnLayer{};
    uint32_t layersInUse = 0;
    void countCollider(int layer, bool added) {
        uint32_t& n = collidersOnLayer[static_cast<std::size_t>(layer)];
        n = added ? n + 1 : n - 1;
        layersInUse = n ? layersInUse | (1u << layer) : layersInUse & ~(1u << layer);
    }

    explicit Impl(const PhysicsSettings& s);
    ~Impl();

    // ---- membership (physics_store.cpp) ----
    //
    // At every step the library walks every object of its world: it updates the boxes of those
    // awake, numbers the movers for its islands and saves kinematic poses. A static collider
    // sleeps from the start and nothing wakes it, so the walk does nothing with it, yet in a long
    // level statics are nearly all of the list. They are kept off it: the broadphase, pair searches
    // and queries still hold and find them. The walked objects keep the order they would have with
    // the statics in, since islands and the solver's order follow it, so every step comes out the
    // same.

    bool walked(const btCollisionObject* o) const {
        return !settings.walkOnlyWhatMoves || !o->isStaticObject() || o->getActivationState() != ISLAND_SLEEPING;
    }

    void joinWorld(btCollisionObject* o, int group, int mask);
    void leaveWorld(btCollisionObject* o);
    void relist();

    // ---- lookup ----

    ColliderRec& collider(ColliderId id) {
        assert(liveCollider(id) && "dead or foreign collider id");
        return colliders[id.slot];
    }
    const ColliderRec& collider(ColliderId id) const {
        assert(liveCollider(id) && "dead or foreign collider id");
        return colliders[id.slot];
    }
    BodyRec& body(BodyId id) {
        assert(liveBody(id) && "dead or foreign body id");
        return bodies[id.slot];
    }
    const BodyRec& body(BodyId id) const {
        assert(liveBody(id) && "dead or foreign body id");
        return bodies[id.slot];
    }
    bool liveCollider(ColliderId id) const {
        return id.slot < colliders.size() && colliders[id.slot].live && colliders[id.slot].generation == id.generation;
    }
    bool liveBody(BodyId id) const {
        return id.slot < bodies.size() && bodies[id.slot].live && bodies[id.slot].generation == id.generation;
    }
    ColliderId colliderId(uint32_t slot) const { return {slot, colliders[slot].generation}; }

    Motion colliderMotion(const ColliderRec& c) const {
        if (c.character != kNoSlot) return Motion::Kinematic;
        if (c.body == kNoSlot) return Motion::Static;
        return bodies[c.body].kinematic ? Motion::Kinematic : Motion::Dynamic;
    }

    // The collider a manifold or query result names: a body's compound child index picks one.
    uint32_t colliderSlotOf(const btCollisionObject* obj, int childIndex) const {
        int slot = obj->getUserIndex2();
        if (obj->getUserIndex() == kKindCollider) return static_cast<uint32_t>(slot);
        if (obj->getUserIndex() != kKindBody) return kNoSlot;
        const BodyRec& b = bodies[slot];
        if (childIndex >= 0 && childIndex < static_cast<int>(b.solid.size())) return b.solid[childIndex];
        return b.solid.size() == 1 ? b.solid[0] : kNoSlot;
    }

    // ---- pair rules ----

    struct Party {
        Motion motion;
        bool trigger;
        bool solid;
        uint32_t owner;
    };

    Party partyOf(const btCollisionObject* obj) const {
        int slot = obj->getUserIndex2();
        if (obj->getUserIndex() == kKindBody) {
            const BodyRec& b = bodies[slot];
            return {b.kinematic ? Motion::Kinematic : Motion::Dynamic, false, !b.solid.empty(),
                    static_cast<uint32_t>(slot)};
        }
        if (obj->getUserIndex() == kKindCollider) {
            const ColliderRec& c = colliders[slot];
            return {colliderMotion(c), c.trigger, true, c.body};
        }
        return {Motion::Static, false, false, kNoSlot};
    }

    // Triggers need one moving side; solid pairs need one dynamic side. Nothing touches itself.
    static bool partiesMayTouch(const Party& p0, const Party& p1) {
        if (!p0.solid || !p1.solid) return false;
        if (p0.owner != kNoSlot && p0.owner == p1.owner) return false;
        if (p0.trigger || p1.trigger) return p0.motion != Motion::Static || p1.motion != Motion::Static;
        return p0.motion == Motion::Dynamic || p1.motion == Motion::Dynamic;
    }

    bool objectsMayTouch(const btCollisionObject* o0, const btCollisionObject* o1) const {
        return partiesMayTouch(partyOf(o0), partyOf(o1));
    }

    // ---- world membership (physics_store.cpp) ----

    bool colliderBelongsInWorld(const ColliderRec& c) const {
        return c.enabled && (c.body == kNoSlot || bodies[c.body].enabled);
    }

    void syncOwnObject(uint32_t slot);
    void joinOwnObject(ColliderRec& c);
    void makeOwnObject(uint32_t slot);
    void forgetPairs(ColliderId id);
    void applyMassAndFlags(BodyRec& b);
    void applyGravity(BodyRec& b);
    void addBodyToWorld(uint32_t slot);
    void teleport(BodyRec& b, const btTransform& t);
    // Bodies placed since the broadphase last saw them. The step brings every moving box up to
    // date anyway, so a placement leaves the box until then, unless the broadphase is used before.
    std::vector<uint32_t> staleBoxes;
    void freshenBoxes();
    void removeBodyFromWorld(uint32_t slot);
    void rebuildBody(uint32_t slot);

    // ---- joints (physics_joints.cpp) ----

    void syncJoint(uint32_t slot);
    // Files a made constraint as a joint of its bodies, in the world when they are.
    JointId fileJoint(BodyId a, BodyId b, std::unique_ptr<btTypedConstraint> constraint);
    void removeJointSlot(uint32_t slot);

    // ---- stepping (physics_step.cpp) ----

    void beforeStep(float dt);
    void addTouch(uint32_t s0, uint32_t s1, const btVector3& point, const btVector3& normalOn0);
    void gatherManifoldTouches();
    struct SolidSweep;
    void clampFastBodies();
    struct TriggerSweep;
    void gatherSweptTriggerTouches();
    Vec3 stepVelocity(const ColliderRec& c) const;
    void emitEvents();
    void balanceSettledTree();
    void settleStatics();
    void beforeSettlingStep();
    static void unlinkProxy(btDbvtProxy* p, btDbvtProxy*& list);
    static void linkProxy(btDbvtProxy* p, btDbvtProxy*& list);
    void step(float dt);

    // ---- queries (physics_queries.cpp) and character sweeps (physics_mover.cpp) ----

    // Accepts enabled solid colliders on layers in `mask`; optionally triggers; skips one object.
    bool queryAccepts(uint32_t slot, uint32_t mask, bool hitTriggers) const {
        if (slot == kNoSlot) return false;
        const ColliderRec& c = colliders[slot];
        return ((mask >> c.layer) & 1u) && (hitTriggers || !c.trigger);
    }

    struct RayQuery : btCollisionWorld::RayResultCallback {
        const Impl* impl = nullptr;
        uint32_t mask = kAllLayers;
        bool hitTriggers = false;
        const btCollisionObject* skip = nullptr;
        uint32_t slot = kNoSlot;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != skip && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            uint32_t s = impl->colliderSlotOf(r.m_collisionObject, child);
            if (!impl->queryAccepts(s, mask, hitTriggers) || r.m_hitFraction >= m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            slot = s;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    struct SphereQuery;
    bool overlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<ColliderId>* out) const;
    void contactTestWithin(btCollisionObject* obj, float reach, btCollisionWorld::ContactResultCallback& cb);
    struct CharacterSweep;
    struct Mover;
    MoveResult move(CharacterRec& ch, Vec3 displacement, const CharacterHitFn& onHit);
};

}  // namespace qf
