/*
 * Runs rigid bodies, colliders, characters and joints on the Bullet library behind
 * slot-and-generation handles. Public methods check their input, edit the records in Impl and keep
 * the library's world in line with them. A step applies queued moves and drag, runs the library
 * once, pulls fast bodies back to their first hit, then compares the touching pairs with the
 * previous step's and emits an event for each new one. Queries and character moves run between
 * steps against that same world. Whoever changes a shape, layer or motion type must take the
 * object out of the world and put it back, because accepted pairs are cached.
 */
#include "platform/physics/physics_world.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/fmath.hpp"
#include "platform/physics/physics_heap.hpp"

namespace qf {
namespace {

// Marks an absent record in slot fields, since slot 0 is a real one.
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
// Manifold points further apart than this are speculative, not a touch.
constexpr float kTouchMargin = 0.01f;
// Shape used by a body that has no solid collider, so it still integrates.
constexpr float kPlaceholderRadius = 0.05f;
// Bounds both the bends of one slide() and the pushes of one depenetrate(). Movement still left
// after the fourth pass is dropped, and overlap still left waits for the next move.
constexpr int kCharacterIterations = 4;

// What a simulation object's user index says it stands for; user index 2 holds the slot and
// user index 3 its place in the world's full object order.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2 };

// The library's world with its object list open to us, so sleeping statics can be kept off it.
struct ListedWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Callers that edit this array must keep each object's world array index equal to its place in
    // it, because the library removes objects by that index.
    btCollisionObjectArray& objectList() { return m_collisionObjects; }
};

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Brings a quaternion of another length to unit length: (0, 0, 0, 2) becomes (0, 0, 0, 1). A
// length of 1e-6 or less, or NaN, fails the test and gives the identity instead of dividing by
// almost nothing.
btQuaternion toBt(Quat q) {
    btQuaternion r(q.x, q.y, q.z, q.w);
    float len = r.length();
    return len > 1e-6f ? r / len : btQuaternion::getIdentity();
}
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform makeTransform(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

// Both rows are asked, so one side is enough to forbid a pair: if row 2 lacks bit 5, layers 2 and
// 5 do not touch even when row 5 has bit 2. Both layers index the table and must be 0 to 31, which
// checkLayer() ensures when a collider or character is added.
bool layersAllow(const std::array<uint32_t, kPhysicsLayerCount>& masks, int a, int b) {
    return ((masks[a] >> b) & 1u) && ((masks[b] >> a) & 1u);
}

// Per-child layer filter inside compound shapes. Shapes made by a world carry a pointer to its
// mask table and their layer; anything else (query shapes) is let through and filtered later.
bool childShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    // The library calls this as a plain function with no context argument, which is why the table
    // travels on the shape. Reading it from one shape is enough, as two shapes that meet belong to
    // one world and point at the same table.
    const auto* masks = static_cast<const std::array<uint32_t, kPhysicsLayerCount>*>(a->getUserPointer());
    if (!masks || !b->getUserPointer()) return true;
    return layersAllow(*masks, a->getUserIndex(), b->getUserIndex());
}

// Builds messages such as "physics: body mass: must be a positive number, got 0.000000". The add
// methods run their checks before allocSlot(), so a throw from here leaves no half-filled record
// behind.
[[noreturn]] void badDef(const char* what, const std::string& problem) {
    throw std::invalid_argument(std::string("physics: ") + what + ": " + problem);
}

// Written as "not greater than zero" so that NaN is refused too, since a comparison with NaN is
// false. Infinity passes that half and is caught by the second.
void checkPositive(const char* what, float v) {
    if (!(v > 0.0f) || !std::isfinite(v)) badDef(what, "must be a positive number, got " + std::to_string(v));
}

// Layers are used as shift counts and as indexes into the 32-entry mask table, so a value outside
// the range must be stopped before it is stored.
void checkLayer(const char* what, int layer) {
    if (layer < 0 || layer >= kPhysicsLayerCount) badDef(what, "layer must be 0..31, got " + std::to_string(layer));
}

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

struct BuiltShape {
    std::unique_ptr<btConvexShape> shape;
    // Smallest half size, for continuous detection.
    float minExtent = 0;
};

// Bakes the scale into the dimensions and uses its absolute value, so a mirrored object keeps a
// positive size. A sphere of radius 0.5 under scale (1, 2, -3) gets 0.5 * 3 = 1.5. Sizes that end
// up zero, negative or not finite throw, with the exception of a capsule height of zero, which is
// taken and gives a sphere.
BuiltShape buildShape(const Shape& shape, Vec3 scale) {
    BuiltShape out;
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
        btVector3 half(box->halfExtents.x * std::fabs(scale.x), box->halfExtents.y * std::fabs(scale.y),
                       box->halfExtents.z * std::fabs(scale.z));
        for (int i = 0; i < 3; ++i) checkPositive("box half extents (scaled)", half[i]);
        auto b = std::make_unique<btBoxShape>(half);
        // Half extents (1, 0.05, 1) give 0.05 here and so a margin of 0.2 * 0.05 = 0.01. Once the
        // smallest half extent reaches 0.2 the margin stays at 0.04.
        out.minExtent = half[half.minAxis()];
        // The default rounding margin would swallow thin boxes.
        b->setMargin(std::min(0.04f, 0.2f * out.minExtent));
        out.shape = std::move(b);
    } else if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
        float r = sphere->radius * std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
        checkPositive("sphere radius (scaled)", r);
        out.shape = std::make_unique<btSphereShape>(r);
        out.minExtent = r;
    } else {
        const auto& cap = std::get<CapsuleShape>(shape);
        float r = cap.radius * maxAbs(scale.x, scale.z);
        float h = cap.height * std::fabs(scale.y);
        checkPositive("capsule radius (scaled)", r);
        if (h < 0 || !std::isfinite(h)) badDef("capsule height", "must not be negative");
        // The library wants the length of the straight part without the caps: radius 0.5 and
        // height 2 leave 1. When the height does not exceed the diameter nothing is left, and the
        // capsule becomes a sphere of the same radius, which may be taller than the height asked
        // for.
        float cylinder = h - 2.0f * r;
        if (cylinder > 1e-5f) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else out.shape = std::make_unique<btSphereShape>(r);
        out.minExtent = r;
    }
    return out;
}

// Adds unused records until `count` are free, each primed by `prime`. They go under the free
// slots already there, lowest on top, so slots are handed out in the order they would be without
// the reservation.
template <typename Rec, typename Prime>
void reserveSlots(std::vector<Rec>& recs, std::vector<uint32_t>& freeSlots, std::size_t count, Prime prime) {
    // The count is how many free slots there should be, not how many to add, so repeating a
    // request before any slot is used adds nothing.
    if (freeSlots.size() >= count) return;
    const std::size_t first = recs.size();
    const std::size_t added = count - freeSlots.size();
    recs.reserve(first + added);
    for (std::size_t i = 0; i < added; ++i) prime(recs.emplace_back());
    // The free list gets room for every record, so pushing a slot back on removal does not
    // allocate.
    freeSlots.reserve(recs.capacity());
    freeSlots.insert(freeSlots.begin(), added, 0);
    // With 3 records, free list {1} and a count of 3, two records are added as slots 3 and 4 and
    // the list becomes {4, 3, 1}. Slots are taken from the back, so they go out as 1, 3, 4.
    for (std::size_t i = 0; i < added; ++i) freeSlots[i] = static_cast<uint32_t>(first + added - 1 - i);
}

// Takes the slot at the back of the free list or appends a record, then raises the generation so
// ids of the slot's earlier user no longer match. Appending can move all records, so no reference
// into recs may be held across this call. A reused record keeps its old field values, and the
// caller has to set each one it relies on.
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
    // Generation 0 means "none" in a handle, so a counter that wraps from 0xFFFFFFFF goes on at 1.
    if (r.generation == 0) r.generation = 1;
    return Id{slot, r.generation};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    // How a collider moves for the pair rules. This can differ from the flags on its library
    // object: a trigger on a dynamic body counts as Dynamic here while its own object is flagged
    // kinematic.
    enum class Motion : uint8_t { Static, Kinematic, Dynamic };

    // At most one of body and character is set; with neither, the collider is static. A solid
    // collider on a body has no object of its own, and its inWorld stays false because the body's
    // membership stands for it.
    struct ColliderRec {
        uint32_t generation = 0;
        bool live = false;
        bool enabled = true;
        bool inWorld = false;
        bool trigger = false;
        int layer = 0;
        uint64_t user = 0;
        // Kept as given, before scaling, so that setColliderPose() can build the shape again for
        // another scale.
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

        // Unlike the sizes in buildShape(), the offset keeps the sign of the scale, so mirroring
        // moves the shape to the other side: centre (1, 0, 0) under an X scale of -1 lies at -1.
        btTransform shapeOffset() const {
            return btTransform(btQuaternion::getIdentity(),
                               btVector3(center.x * scale.x, center.y * scale.y, center.z * scale.z));
        }
    };

    // The btRigidBody is created once and kept through shape, mass and kinematic changes, because
    // joints hold references to it. While the record is live, enabled is what the owner asked for,
    // and inWorld is whether the library holds the body right now.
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
        // Its children are pointers to shapes owned by the collider records, so it has to be
        // rebuilt without a collider before that collider's shape is freed.
        std::unique_ptr<btCompoundShape> compound;
        // All attached colliders in attach order; solid ones in compound child order.
        std::vector<uint32_t> attached, solid;
        // Slots of the joints on this body. A joint between two bodies is listed at both, so
        // removing either body finds it.
        std::vector<uint32_t> joints;
        // A queued target from movePosition() or moveRotation(), waiting for the next
        // beforeStep(). Until then position() and rotation() answer with the target rather than
        // the current pose.
        bool hasMovePos = false, hasMoveRot = false;
        btVector3 movePos{0, 0, 0};
        btQuaternion moveRot = btQuaternion::getIdentity();
        // Taken in beforeStep() once a queued move is in place and before drag is applied. The
        // position is where both sweeps start, and the velocity goes into the events' relative
        // velocity.
        btVector3 stepStartPos{0, 0, 0}, stepStartVel{0, 0, 0};
        bool sweptThisStep = false;
    };

    // The grounded flag carries over from one move to the next, and only a character that ended
    // its last move on the ground may try to step up.
    struct CharacterRec {
        uint32_t generation = 0;
        bool live = false;
        bool grounded = false;
        CharacterDef def;
        uint32_t collider = kNoSlot;
    };

    // With b unset the joint ties body a to a fixed point of the world. The constraint refers to
    // the btRigidBody objects directly, so it must be destroyed before either of them.
    struct JointRec {
        uint32_t generation = 0;
        bool live = false;
        bool inWorld = false;
        uint32_t a = kNoSlot, b = kNoSlot;
        std::unique_ptr<btTypedConstraint> constraint;
    };

    // A touching pair of one step, keyed with the lower slot first.
    struct Touch {
        // Two touches can be compared by a and b alone because addTouch() puts the lower slot
        // first. The normal points from b towards a.
        ColliderId a, b;
        ContactEvent::Kind kind;
        btVector3 point, normalOnA;
    };

    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        // The broadphase asks when two boxes begin to overlap and then keeps the pair. A later
        // change to what this depends on, such as the motion type, has no effect on a kept pair
        // until the object leaves the world and joins it again.
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // Installing a filter callback replaces the library's own group and mask test, so it
            // is repeated here. A body without solid colliders joins with group 0 and stops at
            // this test.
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
    // Keeps pointers to the configuration, dispatcher, broadphase and solver, so it must be
    // declared after them. Members are destroyed in reverse order, and the world has to go first.
    ListedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btSphereShape placeholder{kPlaceholderRadius};
    // Reused by sphere queries and trigger sweeps.
    mutable btSphereShape querySphere{1.0f};
    // Stands for the query sphere in contact tests without ever joining the world. It and the
    // sphere above are shared scratch space, so two queries must not run at the same time.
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
    // Leaf count at the last rebuild of the settled tree, lowered when the tree shrinks.
    // balanceSettledTree() measures growth against it.
    int balancedSettledLeaves = 0;
    // Hits of the current character move in the order they happened. attempt() empties it, so hits
    // of a failed step-up are not reported.
    std::vector<CharacterHit> pendingHits;
    // Colliders already passed to the hit callback in the current move. It is a member so that its
    // memory is reused between moves.
    std::vector<ColliderId> reportedHits;

    explicit Impl(const PhysicsSettings& s) : settings(s) {
        // Both callbacks are globals of the library and serve every world in the process. That
        // works because childShapesMayTouch() finds the mask table through the shapes.
        gCompoundChildShapePairCallback = &childShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = &childShapesMayTouch;
        filter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(toBt(settings.gravity));
        // The step then refreshes the boxes of active objects only. Code that places a static or
        // sleeping object must call updateSingleAabb() itself, or queries and pair searches look
        // for it in its old place.
        world.setForceUpdateAllAabbs(false);
        // Settings of zero or less would leave constraints unsolved, so at least one iteration
        // runs.
        world.getSolverInfo().m_numIterations = std::max(1, settings.velocityIterations);
        queryObject.setCollisionShape(&querySphere);
        // Room for typical steps up front, so the first busy one does not have to grow these
        // lists.
        touches.reserve(256);
        previousTouches.reserve(256);
        events.reserve(512);
    }

    ~Impl() {
        // Constraints go first because they refer to bodies. All of this has to happen here: the
        // records are declared after the world and so are destroyed before it, which would leave
        // it holding pointers to freed objects.
        for (auto& j : joints)
            if (j.live && j.inWorld) world.removeConstraint(j.constraint.get());
        for (auto& b : bodies)
            if (b.live && b.inWorld) world.removeRigidBody(b.body.get());
        for (auto& c : colliders)
            if (c.live && c.inWorld && c.object) world.removeCollisionObject(c.object.get());
    }

    // ---- membership ----
    //
    // At every step the library walks every object of its world: it updates the boxes of those
    // awake, numbers the movers for its islands and saves kinematic poses. A static collider
    // sleeps from the start and nothing wakes it, so the walk does nothing with it, yet in a long
    // level statics are nearly all of the list. They are kept off it: the broadphase, pair searches
    // and queries still hold and find them. The walked objects keep the order they would have with
    // the statics in, since islands and the solver's order follow it, so every step comes out the
    // same.

    bool walked(const btCollisionObject* o) const {
        // joinWorld() and leaveWorld() both ask this, so a static object's activation state must
        // not change while it is in the world. makeOwnObject() puts static colliders to sleep
        // before they join.
        return !settings.walkOnlyWhatMoves || !o->isStaticObject() || o->getActivationState() != ISLAND_SLEEPING;
    }

    // The shape, transform, collision flags and activation state must be set before the call: the
    // broadphase entry is made from the first two, and the last two decide whether the object is
    // walked. Group and mask are 32-bit sets, so layer 31 lands in the sign bit, which does no
    // harm as they are only combined with bitwise and.
    void joinWorld(btCollisionObject* o, int group, int mask) {
        o->setUserIndex3(static_cast<int>(members.size()));
        members.push_back(o);
        if (auto* rb = btRigidBody::upcast(o)) world.addRigidBody(rb, group, mask);
        else world.addCollisionObject(o, group, mask);
        if (walked(o)) return;
        // Added last, so it comes off the end; the walk would have left it as it is after the
        // first step.
        world.objectList().pop_back();
        // Tells the library that the object has no place in its list. A stale index could name
        // another object there and take that one out later.
        o->setWorldArrayIndex(-1);
        o->setIslandTag(-1);
        o->setCompanionId(-2);
    }

    // Counterpart of joinWorld(). It leaves previousTouches alone, so a brief exit and return
    // raises no second enter event; callers that want one also call forgetPairs().
    void leaveWorld(btCollisionObject* o) {
        const bool wasWalked = walked(o);
        // An object off the list is not found there, and only its broadphase entry goes.
        if (auto* rb = btRigidBody::upcast(o)) world.removeRigidBody(rb);
        else world.removeCollisionObject(o);
        // Removing B from {A, B, C, D} gives {A, D, C}, with D now at place 1. If the object is
        // itself the last one, it is written over itself and popped, which is why its index is set
        // to -1 after the swap and not before.
        const int i = o->getUserIndex3();
        btCollisionObject* moved = members.back();
        members[i] = moved;
        moved->setUserIndex3(i);
        members.pop_back();
        o->setUserIndex3(-1);
        // The library moved its last walked object into the gap; put the list back in member order.
        if (wasWalked || walked(moved)) relist();
    }

    // Overwrites the library's list with the walked objects in member order. This can be needed
    // even when a sleeping static leaves: members {S, A, B} without S become {B, A}, while the
    // library's list still reads A, B.
    void relist() {
        btCollisionObjectArray& list = world.objectList();
        int k = 0;
        for (btCollisionObject* o : members) {
            if (!walked(o)) continue;
            list[k] = o;
            o->setWorldArrayIndex(k);
            ++k;
        }
        // The list is overwritten in place and not resized, so it must already hold exactly as
        // many objects as there are walked members.
        assert(k == list.size());
    }

    // ---- lookup ----

    ColliderRec& collider(ColliderId id) {
        // A live id is a precondition and is checked by an assert only. Callers that may hold an
        // old id ask liveCollider() first.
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
    // The bounds test comes first because an id may name any slot. An id of "none" fails as well:
    // its generation is 0, and a live record's is at least 1.
    bool liveCollider(ColliderId id) const {
        return id.slot < colliders.size() && colliders[id.slot].live && colliders[id.slot].generation == id.generation;
    }
    bool liveBody(BodyId id) const {
        return id.slot < bodies.size() && bodies[id.slot].live && bodies[id.slot].generation == id.generation;
    }
    ColliderId colliderId(uint32_t slot) const { return {slot, colliders[slot].generation}; }

    // A character counts as kinematic, so by the pair rules it meets dynamic bodies and triggers
    // but forms no pair with solid static colliders. Its own sweeps in move() find those instead.
    Motion colliderMotion(const ColliderRec& c) const {
        if (c.character != kNoSlot) return Motion::Kinematic;
        if (c.body == kNoSlot) return Motion::Static;
        return bodies[c.body].kinematic ? Motion::Kinematic : Motion::Dynamic;
    }

    // The collider a manifold or query result names: a body's compound child index picks one.
    uint32_t colliderSlotOf(const btCollisionObject* obj, int childIndex) const {
        // The child index works as an index into b.solid because rebuildBody() fills both in the
        // same order. With solid {4, 9}, child 1 is slot 9, while child -1 cannot be told and
        // gives kNoSlot. A body with one solid collider needs no child index.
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
        // False for a body without solid colliders, whose placeholder sphere must not touch
        // anything. A trigger has it set, since it does take part in touches.
        bool solid;
        // The slot of the body it belongs to, which keeps a body's trigger from reacting to that
        // same body.
        uint32_t owner;
    };

    // A body is never a trigger here, because its triggers have objects of their own. An object of
    // neither kind, such as the query object, comes out as not solid and so pairs with nothing.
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
        // Some outcomes: a static trigger and a character touch, since one side moves. Two static
        // triggers do not. A kinematic platform and a static wall do not either, as neither could
        // be pushed, while a dynamic crate touches both of them.
        if (!p0.solid || !p1.solid) return false;
        if (p0.owner != kNoSlot && p0.owner == p1.owner) return false;
        if (p0.trigger || p1.trigger) return p0.motion != Motion::Static || p1.motion != Motion::Static;
        return p0.motion == Motion::Dynamic || p1.motion == Motion::Dynamic;
    }

    bool objectsMayTouch(const btCollisionObject* o0, const btCollisionObject* o1) const {
        return partiesMayTouch(partyOf(o0), partyOf(o1));
    }

    // ---- world membership ----

    bool colliderBelongsInWorld(const ColliderRec& c) const {
        return c.enabled && (c.body == kNoSlot || bodies[c.body].enabled);
    }

    // Puts the collider's own object in or out of the world to match the enabled flags of the
    // collider and its body. It does nothing when they already agree, so it can be called after
    // any change to either flag.
    void syncOwnObject(uint32_t slot) {
        ColliderRec& c = colliders[slot];
        // A solid collider of a body has no object and is brought in or out by rebuildBody()
        // instead.
        if (!c.object) return;
        bool want = colliderBelongsInWorld(c);
        if (want == c.inWorld) return;
        if (want) {
            // beforeStep() moves only objects that are in the world, so this one's pose may be
            // from long ago and is worked out again from the body.
            if (c.body != kNoSlot) c.object->setWorldTransform(bodies[c.body].body->getWorldTransform() * c.pose * c.shapeOffset());
            joinOwnObject(c);
        } else {
            leaveWorld(c.object.get());
            // If it comes back and touches the same thing again, that has to count as a new touch.
            forgetPairs(colliderId(slot));
        }
        c.inWorld = want;
    }

    // The collider's layer becomes its single group bit and its row of the table becomes its mask:
    // layer 3 gives group 8.
    void joinOwnObject(ColliderRec& c) {
        joinWorld(c.object.get(), static_cast<int>(1u << c.layer), static_cast<int>(settings.layerCollisionMasks[c.layer]));
    }

    // Reads the record's shape, trigger, body and character fields, so they must be set first. It
    // replaces any object the record had, and that one must have left the world by then. Static
    // colliders get their transform here; those on bodies get it in syncOwnObject(), and
    // characters from their caller.
    void makeOwnObject(uint32_t slot) {
        ColliderRec& c = colliders[slot];
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserIndex(kKindCollider);
        c.object->setUserIndex2(static_cast<int>(slot));
        int flags = c.object->getCollisionFlags();
        // Contacts are still found and can be reported, but the solver does not push anything
        // apart.
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.body == kNoSlot && c.character == kNoSlot) {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            c.object->setWorldTransform(c.pose * c.shapeOffset());
            // Asleep, so the step leaves its box alone; what touches it still wakes nothing.
            c.object->forceActivationState(ISLAND_SLEEPING);
        } else {
            // Whatever moves with a body or a character must stay active, because the step
            // refreshes the boxes of active objects only.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            c.object->forceActivationState(DISABLE_DEACTIVATION);
        }
        c.object->setCollisionFlags(flags);
    }

    void forgetPairs(ColliderId id) {
        // Erasing keeps the remaining touches in sorted order, which emitEvents() depends on.
        std::erase_if(previousTouches, [id](const Touch& t) { return t.a == id || t.b == id; });
    }

    // Call after any change to the solid colliders, mass, kinematic flag or frozen axes. A dynamic
    // body is woken by it.
    void applyMassAndFlags(BodyRec& b) {
        btRigidBody& rb = *b.body;
        btCollisionShape* shape = b.solid.empty() ? static_cast<btCollisionShape*>(&placeholder) : b.compound.get();
        int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            rb.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Setting a mass of zero makes the library mark the body as static. The flags were
            // read before that, so writing them back removes the mark and leaves the body
            // kinematic.
            rb.setCollisionFlags(flags);
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            // The inertia comes from the compound of all solid colliders, or from the small
            // placeholder sphere when there are none, so that the body can still turn.
            shape->calculateLocalInertia(b.mass, inertia);
            rb.setCollisionFlags(flags);
            rb.setMassProps(b.mass, inertia);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
        }
        // The world-space inertia is derived from the local one just set and would otherwise be
        // out of date until the library next works it out.
        rb.updateInertiaTensor();
        // A factor of 0 cancels velocity changes along that axis; setVelocity() and
        // addVelocityChange() apply the same factors to what callers ask for.
        btVector3 lin(b.freezePos[0] ? 0 : 1, b.freezePos[1] ? 0 : 1, b.freezePos[2] ? 0 : 1);
        btVector3 ang(b.freezeRot[0] ? 0 : 1, b.freezeRot[1] ? 0 : 1, b.freezeRot[2] ? 0 : 1);
        rb.setLinearFactor(lin);
        rb.setAngularFactor(ang);
        // The library stores gravity as a force, the acceleration times the mass, so it has to be
        // set again after the mass changes.
        applyGravity(b);
    }

    void applyGravity(BodyRec& b) {
        btRigidBody& rb = *b.body;
        bool on = b.useGravity && !b.kinematic;
        // The flag keeps the world from handing its own gravity to this body later, and the value
        // set next replaces what the body already holds. One without the other would let gravity
        // back in or leave the old pull in place.
        rb.setFlags(on ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(on ? toBt(settings.gravity) : btVector3(0, 0, 0));
    }

    // The body must be out of the world when this is called. Group and mask are unions over its
    // solid colliders, so layers 1 and 3 give group 2 | 8 = 10. This is only a coarse filter,
    // which is why childShapesMayTouch() and addTouch() test the layers of the single colliders
    // again.
    void addBodyToWorld(uint32_t slot) {
        BodyRec& b = bodies[slot];
        uint32_t group = 0, mask = 0;
        for (uint32_t s : b.solid) {
            group |= 1u << colliders[s].layer;
            mask |= settings.layerCollisionMasks[colliders[s].layer];
        }
        joinWorld(b.body.get(), static_cast<int>(group), static_cast<int>(mask));
        // The world hands every added body its own gravity; ours may be switched off.
        applyGravity(b);
        b.inWorld = true;
    }

    // Both poses move, so a kinematic body does not read the jump as velocity.
    void teleport(BodyRec& b, const btTransform& t) {
        // The velocity is left as it was, so a dynamic body that is teleported keeps moving at the
        // same speed.
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.body->activate(true);
        // Queries made before the next step then find the body in its new place.
        if (b.inWorld) world.updateSingleAabb(b.body.get());
    }

    void removeBodyFromWorld(uint32_t slot) {
        BodyRec& b = bodies[slot];
        if (!b.inWorld) return;
        leaveWorld(b.body.get());
        b.inWorld = false;
    }

    // Rebuilds the compound from the enabled solid colliders. The body leaves and re-enters the
    // world so no cached pair or manifold refers to the old shape.
    void rebuildBody(uint32_t slot) {
        // As the pairs of its solid colliders are forgotten here, those still touching something
        // after the rebuild are reported as entering again.
        BodyRec& b = bodies[slot];
        removeBodyFromWorld(slot);
        for (uint32_t s : b.solid) forgetPairs(colliderId(s));
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.attached.size()));
        b.solid.clear();
        b.minExtent = kPlaceholderRadius;
        float minExtent = 1e30f;
        for (uint32_t s : b.attached) {
            ColliderRec& c = colliders[s];
            // Skipped colliders get no child, so a place in solid and a child index keep meaning
            // the same collider.
            if (c.trigger || !c.enabled) continue;
            compound->addChildShape(c.pose * c.shapeOffset(), c.shape.get());
            b.solid.push_back(s);
            minExtent = std::min(minExtent, c.minExtent);
        }
        if (!b.solid.empty()) b.minExtent = minExtent;
        // The body gets the new shape before the next line frees the old compound, so it never
        // points at a freed one. Moving the unique_ptr does not change the address just handed
        // over.
        b.body->setCollisionShape(b.solid.empty() ? static_cast<btCollisionShape*>(&placeholder) : compound.get());
        b.compound = std::move(compound);
        // Needs the new solid list and compound for the inertia, and comes before joining because
        // the flags must be right by then.
        applyMassAndFlags(b);
        if (b.enabled) addBodyToWorld(slot);
    }

    void syncJoint(uint32_t slot) {
        JointRec& j = joints[slot];
        // A joint works only while the bodies it ties are all enabled. Disabling one takes the
        // constraint out but keeps the record, so enabling it again restores the joint.
        bool want = bodies[j.a].enabled && (j.b == kNoSlot || bodies[j.b].enabled);
        if (want == j.inWorld) return;
        // The second argument stops the two joined bodies from colliding with each other.
        if (want) world.addConstraint(j.constraint.get(), true);
        else world.removeConstraint(j.constraint.get());
        j.inWorld = want;
    }

    void removeJointSlot(uint32_t slot) {
        JointRec& j = joints[slot];
        if (j.inWorld) world.removeConstraint(j.constraint.get());
        // Removes the slot from the lists of both bodies. The loop in removeBody() relies on this,
        // as it runs until its body's list is empty.
        for (uint32_t bs : {j.a, j.b})
            if (bs != kNoSlot) std::erase(bodies[bs].joints, slot);
        j.constraint.reset();
        j.inWorld = false;
        j.live = false;
        freeJoints.push_back(slot);
    }

    // ---- stepping ----

    void beforeStep(float dt) {
        // Puts every body in the world into its starting state for the step. The order inside
        // matters: the queued move first, then the saved position and velocity, then drag, and the
        // triggers last, because they follow the moved pose.
        for (uint32_t s = 0; s < bodies.size(); ++s) {
            BodyRec& b = bodies[s];
            if (!b.live || !b.inWorld) continue;
            btRigidBody& rb = *b.body;
            if (b.hasMovePos || b.hasMoveRot) {
                btTransform t = rb.getWorldTransform();
                if (b.hasMovePos) t.setOrigin(b.movePos);
                if (b.hasMoveRot) t.setRotation(b.moveRot);
                // A kinematic body keeps its old interpolation pose, so the world derives the
                // velocity that carries it there and pushes what is in the way.
                rb.setWorldTransform(t);
                // For a dynamic body a queued move is a plain jump, so both poses take it.
                if (!b.kinematic) rb.setInterpolationWorldTransform(t);
                rb.activate(true);
                b.hasMovePos = b.hasMoveRot = false;
            }
            b.stepStartPos = rb.getWorldTransform().getOrigin();
            b.stepStartVel = rb.getLinearVelocity();
            b.sweptThisStep = false;
            if (!b.kinematic && rb.isActive()) {
                // Dividing instead of subtracting means that drag, however large, slows the body
                // without turning it round. With drag 2 and a step of 0.02, a speed of 10 becomes
                // 10 / 1.04, about 9.62.
                if (b.linearDrag > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + b.linearDrag * dt));
                if (b.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + b.angularDrag * dt));
                float speed = rb.getLinearVelocity().length();
                // A body with smallest extent 0.5 at speed 30 covers 30 * 0.02 = 0.6 in one step,
                // more than its own half size, and could pass through a thin wall. At speed 20 it
                // covers 0.4, and Auto leaves it to the normal contact search.
                bool ccd = !b.solid.empty() &&
                           (b.continuous == ContinuousMode::Always ||
                            (b.continuous == ContinuousMode::Auto && speed * dt > b.minExtent));
                b.sweptThisStep = ccd;
            }
            for (uint32_t cs : b.attached) {
                ColliderRec& c = colliders[cs];
                // Triggers on a body are placed where the body starts this step. Solid colliders
                // need nothing here, as they are part of the body's shape.
                if (c.object && c.inWorld) c.object->setWorldTransform(rb.getWorldTransform() * c.pose * c.shapeOffset());
            }
        }
    }

    // Records one touching pair from a manifold or a trigger sweep. The normal is given for s0 and
    // points towards it. Duplicates are allowed, since emitEvents() merges them.
    void addTouch(uint32_t s0, uint32_t s1, const btVector3& point, const btVector3& normalOn0) {
        const ColliderRec& c0 = colliders[s0];
        const ColliderRec& c1 = colliders[s1];
        // The broadphase compared unions of layers for bodies with several colliders, so a pair
        // can get this far although these two colliders may not touch.
        if (!layersAllow(settings.layerCollisionMasks, c0.layer, c1.layer)) return;
        Party p0{colliderMotion(c0), c0.trigger, true, c0.body};
        Party p1{colliderMotion(c1), c1.trigger, true, c1.body};
        if (!partiesMayTouch(p0, p1)) return;
        Touch t;
        t.kind = (c0.trigger || c1.trigger) ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::CollisionEnter;
        t.point = point;
        // Slots 7 and 3 are stored as a = 3 and b = 7 with the normal turned round, so the pair
        // looks the same whichever side the library put first.
        if (s0 < s1) {
            t.a = colliderId(s0), t.b = colliderId(s1), t.normalOnA = normalOn0;
        } else {
            t.a = colliderId(s1), t.b = colliderId(s0), t.normalOnA = -normalOn0;
        }
        touches.push_back(t);
    }

    // Reduces each manifold to its deepest contact point, as an event carries just one. Points up
    // to kTouchMargin apart still count, so a resting pair with a hairline gap does not seem to
    // part and enter again.
    void gatherManifoldTouches() {
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int best = -1;
            float bestDist = kTouchMargin;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                float d = m->getContactPoint(p).getDistance();
                if (d <= bestDist) best = p, bestDist = d;
            }
            if (best < 0) continue;
            const btManifoldPoint& pt = m->getContactPoint(best);
            uint32_t s0 = colliderSlotOf(m->getBody0(), pt.m_index0);
            uint32_t s1 = colliderSlotOf(m->getBody1(), pt.m_index1);
            // A slot is unknown when a body has several solid colliders and the library gave no
            // usable child index. No event can name a collider then.
            if (s0 == kNoSlot || s1 == kNoSlot || s0 == s1) continue;
            // The point is halfway between the two surfaces. The library's normal on B points from
            // B towards A, which is the direction addTouch() expects for s0.
            addTouch(s0, s1, (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f, pt.m_normalWorldOnB);
        }
    }

    // The world's own swept test skips compound shapes, and every body here is one, so fast
    // bodies are swept with a sphere after the step and pulled back to their first solid hit; the
    // contact there is resolved in the next step.
    struct SolidSweep : btCollisionWorld::ConvexResultCallback {
        const Impl* impl = nullptr;
        const btCollisionObject* self = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj == self || !ConvexResultCallback::needsCollision(proxy)) return false;
            Party other = impl->partyOf(obj);
            // Triggers are left out because they must not stop a body, and the pair rules leave
            // out whatever this body would pass through anyway.
            return !other.trigger && partiesMayTouch(impl->partyOf(self), other);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
            // Lowering the fraction also shortens the rest of the search, so a later result is a
            // nearer one and what remains at the end is the first hit on the path.
            m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
    };

    void clampFastBodies() {
        // The library has already moved the bodies. Each one marked in beforeStep() is swept along
        // the straight line it took and set back to where the sweep met something solid. Its
        // rotation and velocity are kept, so the next step can resolve the contact.
        for (uint32_t s = 0; s < bodies.size(); ++s) {
            BodyRec& b = bodies[s];
            if (!b.live || !b.inWorld || !b.sweptThisStep || b.solid.empty()) continue;
            btTransform t = b.body->getWorldTransform();
            btVector3 motion = t.getOrigin() - b.stepStartPos;
            if (motion.length2() < 1e-12f) continue;
            // A little smaller than the body, so a floor it merely slides along is not taken for
            // an obstacle in its way.
            querySphere.setUnscaledRadius(b.minExtent * 0.8f);
            SolidSweep sweep;
            sweep.impl = this;
            sweep.self = b.body.get();
            // Uses the body's own group and mask, so the sweep sees the layers that its normal
            // contacts would.
            sweep.m_collisionFilterGroup = b.body->getBroadphaseProxy()->m_collisionFilterGroup;
            sweep.m_collisionFilterMask = b.body->getBroadphaseProxy()->m_collisionFilterMask;
            world.convexSweepTest(&querySphere, btTransform(btQuaternion::getIdentity(), b.stepStartPos),
                                  btTransform(btQuaternion::getIdentity(), t.getOrigin()), sweep);
            if (!sweep.hasHit()) continue;
            // With smallest extent 0.5 the sphere has radius 0.4. Moving from x = 0 to 0.9 towards
            // a wall face at 0.7, it stops with its centre at 0.3, a fraction of 1/3. The body
            // then overlaps the wall by 0.2, which gives the next step a contact to work on.
            t.setOrigin(b.stepStartPos + motion * sweep.m_closestHitFraction);
            b.body->setWorldTransform(t);
            b.body->setInterpolationWorldTransform(t);
            // The step refreshed the box for the position the body no longer has.
            world.updateSingleAabb(b.body.get());
        }
    }

    // Triggers do not stop a fast body, so the world's own swept test skips them; sweep here.
    struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
        Impl* impl = nullptr;
        uint32_t bodySlot = kNoSlot, bodyCollider = kNoSlot;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj->getUserIndex() != kKindCollider) return false;
            const ColliderRec& c = impl->colliders[obj->getUserIndex2()];
            // The body's own triggers travel with it and are not something it passes through.
            // Layers are not tested here, since addTouch() does that.
            return c.trigger && c.body != bodySlot;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            impl->addTouch(bodyCollider, static_cast<uint32_t>(r.m_hitCollisionObject->getUserIndex2()), r.m_hitPointLocal, n);
            return m_closestHitFraction;  // keep going: every trigger on the path counts
        }
    };

    // Finds triggers a fast body went right through between two steps. It runs after
    // clampFastBodies(), so the path ends where the body was stopped and triggers behind the wall
    // that stopped it stay silent.
    void gatherSweptTriggerTouches() {
        TriggerSweep sweep;
        sweep.impl = this;
        for (uint32_t s = 0; s < bodies.size(); ++s) {
            BodyRec& b = bodies[s];
            if (!b.live || !b.inWorld || !b.sweptThisStep || b.solid.empty()) continue;
            const btVector3& to = b.body->getWorldTransform().getOrigin();
            if ((to - b.stepStartPos).length2() < 1e-12f) continue;
            querySphere.setUnscaledRadius(b.minExtent);
            sweep.bodySlot = s;
            // The body's first solid collider stands for all of it, so the event names that one
            // and its layer decides whether the trigger reacts.
            sweep.bodyCollider = b.solid[0];
            sweep.m_closestHitFraction = 1;
            btTransform from(btQuaternion::getIdentity(), b.stepStartPos), end(btQuaternion::getIdentity(), to);
            world.convexSweepTest(&querySphere, from, end, sweep);
        }
    }

    // Linear velocity only, from before the step. Colliders without a body, characters included,
    // count as standing still.
    Vec3 stepVelocity(const ColliderRec& c) const {
        return c.body == kNoSlot ? Vec3{} : fromBt(bodies[c.body].stepStartVel);
    }

    void emitEvents() {
        // Orders by slot first and generation second, so a reused slot is a different collider
        // here and its touches count as new.
        auto less = [](const Touch& x, const Touch& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        };
        auto same = [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; };
        std::sort(touches.begin(), touches.end(), less);  // stable_sort would allocate a buffer every step
        // A trigger can be found both by the contact search and by the sweep, and the pair must
        // still give one event for each side.
        touches.erase(std::unique(touches.begin(), touches.end(), same), touches.end());
        events.clear();
        // Both lists are sorted, so one walk through them together finds the new pairs. With
        // previous {1-4, 2-5} and current {1-4, 2-6}, only 2-6 is new, and it gives two events: 2
        // meeting 6 and 6 meeting 2. The pair 2-5 drops out without an event.
        auto prev = previousTouches.begin();
        for (const Touch& t : touches) {
            while (prev != previousTouches.end() && less(*prev, t)) ++prev;
            if (prev != previousTouches.end() && same(*prev, t)) continue;
            const ColliderRec& ca = colliders[t.a.slot];
            const ColliderRec& cb = colliders[t.b.slot];
            // Turned round for the second event, like the normal, so each side reads it from its
            // own point of view.
            Vec3 rel = stepVelocity(ca) - stepVelocity(cb);
            Vec3 point = fromBt(t.point), normal = fromBt(t.normalOnA);
            events.push_back({t.kind, t.a, t.b, ca.user, cb.user, point, normal, rel});
            events.push_back({t.kind, t.b, t.a, cb.user, ca.user, point, -normal, -rel});
        }
        // The sorted list becomes the one to compare with next time. Swapping keeps the memory of
        // both, so steps stop allocating once the lists have grown.
        std::swap(touches, previousTouches);
        touches.clear();
    }

    // The broadphase moves what has come to rest into a tree of its own, one leaf at a time. Statics
    // added in order along a route make that tree a chain (a depth near 200 for 500 of them) that
    // every moving box and ray walks down; it is rebuilt balanced whenever it has grown by a
    // quarter.
    void balanceSettledTree() {
        btDbvt& tree = broadphase.m_sets[1];
        // After removals the tree may be smaller than at its last rebuild. Lowering the mark makes
        // later growth count from the smaller size.
        balancedSettledLeaves = std::min(balancedSettledLeaves, tree.m_leaves);
        // After a rebuild at 100 leaves, the next one comes above 100 + 25 + 16 = 141. The fixed
        // 16 keeps small trees from being rebuilt for every few leaves, and growing by a share
        // keeps the total cost low while a level loads.
        if (tree.m_leaves <= balancedSettledLeaves + balancedSettledLeaves / 4 + 16) return;
        tree.optimizeTopDown(8);  // below 8 leaves a pairwise merge; past that it costs the cube of the count
        balancedSettledLeaves = tree.m_leaves;
    }

    // The touches are gathered after the clamp, because it decides how far fast bodies really got.
    // emitEvents() has to come last: it needs the full set for this step and turns it into the set
    // the next step compares with.
    void step(float dt) {
        beforeStep(dt);
        // Zero substeps makes the library advance by exactly dt in one go, without saving up time
        // or interpolating. The caller is in charge of the fixed rate.
        world.stepSimulation(dt, 0, dt);
        balanceSettledTree();
        clampFastBodies();
        touches.clear();
        gatherManifoldTouches();
        gatherSweptTriggerTouches();
        emitEvents();
    }

    // ---- queries and character sweeps ----

    // Accepts enabled solid colliders on layers in `mask`; optionally triggers; skips one object.
    bool queryAccepts(uint32_t slot, uint32_t mask, bool hitTriggers) const {
        // No test for disabled colliders is needed: they have neither an object in the world nor a
        // child in a compound, so the library cannot return them.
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
            // A coarse test on whole objects. A body's group joins all its layers, so
            // addSingleResult() asks again for the collider that was really hit.
            return proxy->m_clientObject != skip && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound the library passes the child number in the field meant for triangles.
            // Single shapes come without this information.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            uint32_t s = impl->colliderSlotOf(r.m_collisionObject, child);
            // A refused hit leaves the fraction as it was, so the ray goes on to what lies behind,
            // such as a wall behind a trigger that is being ignored.
            if (!impl->queryAccepts(s, mask, hitTriggers) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            slot = s;
            normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    };

    struct SphereQuery : btCollisionWorld::ContactResultCallback {
        const Impl* impl = nullptr;
        uint32_t mask = kAllLayers;
        std::vector<ColliderId>* out = nullptr;
        bool any = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
            return !(any && !out);  // a yes/no question stops at the first touch
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // The library also reports points that are close but still apart; only zero or
            // negative distance is a touch.
            if (cp.getDistance() > 0) return 0;
            // The library may put the query object on either side, so the collider is looked up on
            // the other one.
            bool firstIsQuery = w0->getCollisionObject() == &impl->queryObject;
            uint32_t s = firstIsQuery ? impl->colliderSlotOf(w1->getCollisionObject(), i1)
                                      : impl->colliderSlotOf(w0->getCollisionObject(), i0);
            if (!impl->queryAccepts(s, mask, false)) return 0;
            any = true;
            if (out) {
                ColliderId id = impl->colliderId(s);
                // One collider can give several contact points but must be listed once.
                if (std::find(out->begin(), out->end(), id) == out->end()) out->push_back(id);
            }
            return 0;
        }
    };

    // Serves both public forms: with a list it collects every solid collider touched, without one
    // it just answers whether there is any. The list is emptied before the radius is looked at, so
    // a radius that is zero, negative or NaN gives an empty list and false.
    bool overlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<ColliderId>* out) const {
        if (out) out->clear();
        if (!(radius > 0)) return false;
        querySphere.setUnscaledRadius(radius);
        queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
        SphereQuery q;
        q.impl = this;
        q.mask = mask;
        q.out = out;
        const_cast<ListedWorld&>(world).contactTest(&queryObject, q);
        return q.any;
    }

    // The world's own contact test visits only objects whose boxes overlap the object's, so what
    // lay within `reach` without touching was found only while its box happened to be padded.
    void contactTestWithin(btCollisionObject* obj, float reach, btCollisionWorld::ContactResultCallback& cb) {
        // Visits the objects whose boxes come within `reach` of the given object and runs the
        // exact pair test on each. The larger box only finds candidates: the caller must also set
        // the callback's m_closestDistanceThreshold, or points that lie apart are not reported.
        // The object's transform has to be set beforehand, as the box is taken from it.
        struct Near : btBroadphaseAabbCallback {
            btCollisionWorld* world = nullptr;
            btCollisionObject* self = nullptr;
            btCollisionWorld::ContactResultCallback* cb = nullptr;
            bool process(const btBroadphaseProxy* proxy) override {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (other != self && cb->needsCollision(other->getBroadphaseHandle()))
                    world->contactPairTest(self, other, *cb);
                return true;
            }
        };
        btVector3 lo, hi;
        obj->getCollisionShape()->getAabb(obj->getWorldTransform(), lo, hi);
        const btVector3 r(reach, reach, reach);
        Near n;
        n.world = &world;
        n.self = obj;
        n.cb = &cb;
        world.getBroadphase()->aabbTest(lo - r, hi + r, n);
    }

    // Closest obstacle for a character's capsule moving between two centres.
    struct CharacterSweep : btCollisionWorld::ConvexResultCallback {
        const Impl* impl = nullptr;
        const btCollisionObject* self = nullptr;
        uint32_t mask = kAllLayers;
        uint32_t slot = kNoSlot;
        btVector3 normal{0, 1, 0}, point{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            uint32_t s = impl->colliderSlotOf(r.m_hitCollisionObject, child);
            // A trigger, or a part of a body on another layer, does not shorten the sweep, so the
            // character goes on to the next real obstacle.
            if (!impl->queryAccepts(s, mask, false) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            slot = s;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            normal.safeNormalize();
            point = r.m_hitPointLocal;
            return m_closestHitFraction;
        }
    };

    struct Mover {
        // Working state of one move() call. attempt() may run twice on it and starts with a fresh
        // result each time. Positions inside are capsule centres, which differ from the
        // character's position by def.center.
        Impl& impl;
        CharacterRec& ch;
        const ColliderRec& col;
        Vec3 moveDir;
        float moveLen;
        float cosSlope;
        MoveResult result;

        uint32_t obstacleMask() const { return impl.settings.layerCollisionMasks[col.layer]; }

        CharacterSweep sweep(const btVector3& from, const btVector3& to) const {
            CharacterSweep s;
            s.impl = &impl;
            s.self = col.object.get();
            s.mask = obstacleMask();
            // Without any distance to cover the sweep is skipped, and hasHit() on the result is
            // false.
            if ((to - from).length2() > 1e-14f)
                impl.world.convexSweepTest(col.shape.get(), btTransform(btQuaternion::getIdentity(), from),
                                           btTransform(btQuaternion::getIdentity(), to), s);
            return s;
        }

        void recordHit(const CharacterSweep& s) {
            // Direction and length are those of the whole move asked for, not of the piece of
            // sliding in which the hit occurred.
            CharacterHit h{impl.colliderId(s.slot), impl.colliders[s.slot].user, fromBt(s.point), fromBt(s.normal),
                           moveDir, moveLen};
            impl.pendingHits.push_back(h);
        }

        // Uses the same lower bound as addCharacter(), so it matches the real shape: radius 0.5
        // with height 0.6 gives 0.5, not 0.3.
        float halfHeight() const { return std::max(ch.def.height, 2 * ch.def.radius) * 0.5f; }

        // The Y part of a unit normal is the cosine of the slope's angle. At a limit of 45 degrees
        // cosSlope is about 0.707, so a slope of 30 degrees (0.866) passes and one of 60 degrees
        // (0.5) does not. The small allowance lets a slope exactly at the limit through.
        bool walkable(const btVector3& n) const { return n.y() >= cosSlope - 1e-4f; }

        // A capsule resting on a ledge corner sees a tilted normal; probe just past the corner.
        bool ledgeWalkable(const btVector3& hitPoint, const btVector3& normal, const btVector3& capsuleCenter) const {
            // A touch on the capsule's side is a wall, not something underfoot.
            if (normal.y() < 0.25f) return false;
            // The horizontal direction from the capsule's axis to the touched point leads over the
            // ledge. A touch straight below the axis has no such direction, and the sweep's normal
            // has already decided that case.
            btVector3 away = hitPoint - capsuleCenter;
            away.setY(0);
            if (away.length2() < 1e-10f) return false;
            // The ray starts 0.02 beyond the corner and 0.1 above it and runs 0.2 down, so it
            // meets the top surface of the ledge and reads its true slope in place of the corner's
            // tilted normal.
            btVector3 from = hitPoint + away.normalized() * 0.02f + btVector3(0, 0.1f, 0);
            RayQuery q;
            q.impl = &impl;
            q.mask = obstacleMask();
            q.skip = col.object.get();
            btVector3 to = from - btVector3(0, 0.2f, 0);
            impl.world.rayTest(from, to, q);
            return q.slot != kNoSlot && walkable(q.normal.normalized());
        }

        // Distance to travel along dir before a hit at `fraction`, leaving the skin gap.
        float travelBeforeHit(const CharacterSweep& s, const btVector3& dir, float dist) const {
            // The gap is measured at right angles to the surface, so a slanted approach has to
            // stop earlier along its path. For a hit at 0.5 with skin 0.08, a head-on move travels
            // 0.42, and one at 60 degrees to the normal travels 0.5 - 0.08 / 0.5 = 0.34. The floor
            // of 0.05 keeps a grazing hit from dividing by almost zero.
            float facing = std::max(-dir.dot(s.normal), 0.05f);
            return std::max(0.0f, s.m_closestHitFraction * dist - ch.def.skinWidth / facing);
        }

        // Which hits slide() treats as upright walls: none of them, those too steep to walk on, or
        // all of them.
        enum class WallMode { None, Steep, All };

        // Moves c as far as the way is free, then turns what is left along the surface it met, and
        // repeats. It updates the collided flags and records the hits, but leaves grounded to its
        // callers.
        void slide(btVector3& c, btVector3 remaining, WallMode wallMode) {
            btVector3 original = remaining;
            for (int i = 0; i < kCharacterIterations && remaining.length2() > 1e-12f; ++i) {
                // Swept one skin further, so an obstacle the mover already rests against at the
                // skin gap is still met and reported.
                float dist = remaining.length();
                btVector3 dir = remaining / dist;
                // With 0.1 to go and skin 0.08 the sweep covers 0.18. A wall 0.15 ahead is met at
                // 0.15 and the mover travels 0.07, which keeps the gap of 0.08.
                float reach = dist + ch.def.skinWidth;
                CharacterSweep s = sweep(c, c + dir * reach);
                if (!s.hasHit()) {
                    c += remaining;
                    return;
                }
                // The sweep is longer than the move, so the result is capped to keep a far hit
                // from carrying the mover further than asked.
                float travel = std::min(dist, travelBeforeHit(s, dir, reach));
                c += dir * travel;
                recordHit(s);
                btVector3 n = s.normal;
                // A normal within about 45 degrees of straight up counts as below and one within
                // about 45 degrees of straight down as above. This is fixed and does not depend on
                // the slope limit.
                if (n.y() > 0.7f) result.collidedBelow = true;
                else if (n.y() < -0.7f) result.collidedAbove = true;
                else result.collidedSides = true;
                // A slope too steep to walk acts as an upright wall, so sliding never climbs it.
                if (wallMode == WallMode::All || (wallMode == WallMode::Steep && !walkable(n))) {
                    // Dropping the Y part turns the surface upright. A flat floor or ceiling has
                    // no other part, so there is no direction to slide in and the movement ends.
                    n.setY(0);
                    if (n.length2() < 1e-10f) return;
                    n.normalize();
                }
                btVector3 left = dir * (dist - travel);
                // Takes away the part that runs into the surface. A rest of (1, 0, 0) against
                // normal (-0.707, 0, 0.707) becomes (0.5, 0, 0.5), which runs along the wall.
                remaining = left - n * left.dot(n);
                // In a corner the second wall may turn the rest back against the way the move
                // began. Stopping there keeps the character from trembling between the two walls.
                if (remaining.dot(original) <= 0) return;
            }
        }

        // One try at the move; with lift > 0 it steps up first and fails if it lands on no walkable
        // ground.
        bool attempt(btVector3 c, float lift, const btVector3& horizontal, float vertical, btVector3& out) {
            // Goes up, then across, then down, each by its own sweep. On an early failure `out` is
            // not written, and the caller then tries again without lift from the same starting
            // point.
            result = MoveResult{};
            impl.pendingHits.clear();
            const btVector3 up(0, 1, 0);
            const btVector3 start = c;
            // Includes the upward part of the move itself. In practice one of the two is zero,
            // because move() passes a lift only when the character is not going up.
            float rise = lift + std::max(vertical, 0.0f), risen = 0;
            if (rise > 0) {
                CharacterSweep s = sweep(c, c + up * rise);
                risen = s.hasHit() ? travelBeforeHit(s, up, rise) : rise;
                // Touching a ceiling during the lift of a step is not something the caller asked
                // for, so only a real upward move reports it.
                if (s.hasHit() && vertical > 0) {
                    result.collidedAbove = true;
                    recordHit(s);
                }
                c += up * risen;
            }
            // While stepped up, only the step-down may gain height: sliding up a ledge's rounded
            // edge would otherwise climb more than the step offset.
            slide(c, horizontal, lift > 0 ? WallMode::All : WallMode::Steep);
            // Goes back down by the height really gained, plus any downward part of the move. If a
            // low ceiling allowed only 0.2 of a 0.3 lift and the move goes down 0.05, this is
            // 0.25.
            float fall = std::min(risen, lift) + std::max(-vertical, 0.0f);
            if (fall > 0) {
                CharacterSweep s = sweep(c, c - up * fall);
                if (s.hasHit()) {
                    bool ground = walkable(s.normal) || ledgeWalkable(s.point, s.normal, c);
                    // A step has to end on ground that can be stood on. Otherwise stepping would
                    // be a way up slopes steeper than the limit.
                    if (lift > 0 && !ground) return false;
                    // The step's height is measured from the ground we started on, below the skin.
                    float startFloor = start.y() - halfHeight() - ch.def.skinWidth;
                    // With the centre at 1.08, half height 1 and skin 0.08 the starting floor is
                    // at 0. For a lift of 0.3, a ledge at 0.25 is climbed and one at 0.35 is
                    // refused, although the lifted capsule might reach it.
                    if (lift > 0 && s.point.y() - startFloor > lift + 1e-3f) return false;
                    float travel = travelBeforeHit(s, -up, fall);
                    c -= up * travel;
                    recordHit(s);
                    result.collidedBelow = true;
                    if (ground) result.grounded = true;
                    else slide(c, -up * (fall - travel), WallMode::None);  // slide down what is too steep to stand on
                } else {
                    // Nothing was met, so it ends in the air and is not grounded. With a lift this
                    // is still a success, since walking off an edge is allowed.
                    c -= up * fall;
                }
            }
            out = c;
            // The last check on a step: the total gain in height may not exceed the step offset by
            // more than the skin. A plain move always counts as successful.
            return lift == 0 || out.y() - start.y() <= lift + ch.def.skinWidth;
        }

        // Pushes the capsule out to the skin gap from anything closer, deepest first.
        void depenetrate(btVector3& c) {
            struct Deepest : btCollisionWorld::ContactResultCallback {
                const Impl* impl = nullptr;
                const btCollisionObject* self = nullptr;
                uint32_t mask = 0;
                float skin = 0;
                float depth = 0;
                btVector3 push{0, 0, 0};
                bool needsCollision(btBroadphaseProxy* proxy) const override {
                    return proxy->m_clientObject != self && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask);
                }
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                         const btCollisionObjectWrapper* w1, int, int i1) override {
                    bool selfFirst = w0->getCollisionObject() == self;
                    uint32_t s = selfFirst ? impl->colliderSlotOf(w1->getCollisionObject(), i1)
                                           : impl->colliderSlotOf(w0->getCollisionObject(), i0);
                    // Depth is how far the surface reaches into the skin: at a distance of 0.02
                    // with skin 0.08 it is 0.06. Only a larger depth replaces the one held, so the
                    // deepest contact wins.
                    if (!impl->queryAccepts(s, mask, false) || skin - cp.getDistance() <= depth) return 0;
                    depth = skin - cp.getDistance();
                    // The normal on B points towards A. It leads away from the obstacle when the
                    // character is A and has to be turned round when it is B.
                    push = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                    return 0;
                }
            };
            for (int i = 0; i < kCharacterIterations; ++i) {
                // The contact test reads the object's own transform, so each push has to be
                // written there before the next search.
                col.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
                Deepest d;
                d.impl = &impl;
                d.self = col.object.get();
                d.mask = obstacleMask();
                d.skin = ch.def.skinWidth;
                // Starting above zero means that overlaps of up to a thousandth are left alone,
                // and the loop ends instead of correcting tiny errors.
                d.depth = 1e-3f;
                // Makes the pair test report surfaces that are within the skin without touching
                // yet.
                d.m_closestDistanceThreshold = ch.def.skinWidth;
                impl.contactTestWithin(col.object.get(), ch.def.skinWidth, d);
                if (d.depth <= 1e-3f) return;
                c += d.push * d.depth;
            }
        }
    };

    // Pushes the capsule out of anything too close, tries the move with a step up if that may help
    // and plainly if not, then stores the new pose and reports the hits. The returned position is
    // the character's own, without the centre offset.
    MoveResult move(CharacterRec& ch, Vec3 displacement, const CharacterHitFn& onHit) {
        ColliderRec& col = colliders[ch.collider];
        btVector3 base = col.object->getWorldTransform().getOrigin();
        // A disabled character stays where it is and reports no contact. Its stored grounded flag
        // is left alone.
        if (!col.inWorld) return MoveResult{false, false, false, false, fromBt(base) - ch.def.center};
        float len = length(displacement);
        Mover m{*this, ch, col, len > 0 ? displacement / len : Vec3{}, len,
                qf::cos(ch.def.slopeLimit * 3.14159265f / 180.0f), {}};
        m.depenetrate(base);
        btVector3 horizontal(displacement.x, 0, displacement.z);
        // Stepping up is tried from the ground only, and only for a move with some horizontal part
        // that does not go up, so a jump is not pulled onto ledges.
        bool tryStep = ch.grounded && ch.def.stepOffset > 0 && horizontal.length2() > 1e-12f && displacement.y <= 0;
        btVector3 end = base;
        // The plain attempt runs when stepping is not allowed or has failed. It starts from the
        // same base and clears the result and hits of the first try.
        if (!tryStep || !m.attempt(base, ch.def.stepOffset, horizontal, displacement.y, end))
            m.attempt(base, 0, horizontal, displacement.y, end);
        // Standing still on the ground still counts as grounded.
        if (!m.result.grounded && displacement.y <= 0) {
            // The capsule rests one skin above the floor, so a probe of two skins reaches one skin
            // below its usual height. A floor further down does not count.
            CharacterSweep s = m.sweep(end, end - btVector3(0, 2.0f * ch.def.skinWidth, 0));
            if (s.hasHit() && m.walkable(s.normal)) m.result.grounded = true;
        }
        col.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
        // Queries and other characters that move before the next step then see this one in its new
        // place.
        world.updateSingleAabb(col.object.get());
        ch.grounded = m.result.grounded;
        m.result.position = fromBt(end) - ch.def.center;
        reportedHits.clear();
        for (const CharacterHit& h : pendingHits) {
            // A collider met several times, for instance by two slides and the way down, is
            // reported once with its first hit.
            if (std::find(reportedHits.begin(), reportedHits.end(), h.collider) != reportedHits.end()) continue;
            reportedHits.push_back(h.collider);
            // The pose and the grounded flag are already stored, so the callback can read them. It
            // runs while pendingHits is being walked, so it must not start another move in this
            // world; PhysicsSystem keeps a queue of hits to deliver.
            if (onHit) onHit(h);
        }
        return m.result;
    }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {
    checkPositive("fixedStep", settings.fixedStep);
}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(toBt(gravity));
    // The library passes new gravity on to active bodies only, so each body is given it here.
    // Those that gravity acts on are also woken, or one at rest would not react when its support
    // no longer lies below it.
    for (auto& b : impl_->bodies) {
        if (!b.live) continue;
        impl_->applyGravity(b);
        if (b.useGravity && !b.kinematic) b.body->activate(true);
    }
}
Vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::step(float dt) {
    assert(dt > 0 && "step needs a positive time");
    impl_->step(dt);
}
// The next step clears and refills this same vector, so the events have to be read or copied
// before then.
const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }
std::size_t PhysicsWorld::walkedObjectCount() const { return static_cast<std::size_t>(impl_->world.getNumCollisionObjects()); }
std::size_t PhysicsWorld::objectCount() const { return impl_->members.size(); }

// ---- colliders ----

ColliderId PhysicsWorld::addCollider(const ColliderDef& def) {
    Impl& w = *impl_;
    checkLayer("collider", def.layer);
    if (!def.body.isNone() && !w.liveBody(def.body)) badDef("collider body", "is not a live body");
    // Comes before a slot is taken, as it throws for sizes that cannot be used.
    BuiltShape built = buildShape(def.shape, def.scale);
    ColliderId id = allocSlot<Impl::ColliderRec, ColliderId>(w.colliders, w.freeColliders);
    Impl::ColliderRec& c = w.colliders[id.slot];
    c.enabled = true;
    c.inWorld = false;
    c.trigger = def.trigger;
    c.layer = def.layer;
    c.user = def.userData;
    c.shapeDef = def.shape;
    c.center = def.center;
    c.scale = def.scale;
    c.minExtent = built.minExtent;
    c.shape = std::move(built.shape);
    // Gives childShapesMayTouch() the mask table and the layer once this shape is part of a
    // compound. Without them, the shape would be let through on every layer.
    c.shape->setUserPointer(&w.settings.layerCollisionMasks);
    c.shape->setUserIndex(def.layer);
    c.character = kNoSlot;
    c.body = def.body.isNone() ? kNoSlot : def.body.slot;
    // Depending on the kind of collider, the pose is taken from different fields of the
    // definition: world position and rotation for a static one, the local ones for one on a body.
    c.pose = c.body == kNoSlot ? makeTransform(def.position, def.rotation) : makeTransform(def.localPos, def.localRot);
    c.object.reset();
    // A static collider and a trigger get their own object, and a solid one on a body joins that
    // body's compound below. A trigger on a body is listed as attached too, so that it follows the
    // body.
    if (c.body == kNoSlot || c.trigger) {
        w.makeOwnObject(id.slot);
        w.syncOwnObject(id.slot);
    }
    if (c.body != kNoSlot) {
        w.bodies[c.body].attached.push_back(id.slot);
        if (!c.trigger) w.rebuildBody(c.body);
    }
    return id;
}

void PhysicsWorld::removeCollider(ColliderId id) {
    Impl& w = *impl_;
    Impl::ColliderRec& c = w.collider(id);
    assert(c.character == kNoSlot && "remove the character instead");
    // Clearing the flag first is what makes syncOwnObject() take the object out of the world.
    c.enabled = false;
    if (c.object) w.syncOwnObject(id.slot);
    w.forgetPairs(id);
    if (c.body != kNoSlot) {
        std::erase(w.bodies[c.body].attached, id.slot);
        // The old compound still points at this collider's shape, so it has to be replaced before
        // the shape is freed below.
        if (!c.trigger) w.rebuildBody(c.body);
    }
    c.object.reset();
    c.shape.reset();
    c.live = false;
    w.freeColliders.push_back(id.slot);
}

bool PhysicsWorld::isLive(ColliderId id) const { return impl_->liveCollider(id); }

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    Impl::ColliderRec& c = w.collider(id);
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    w.forgetPairs(id);
    // Without an object it is a solid collider on a body, which exists only as a child of the
    // compound, so that has to be built anew.
    if (c.object) w.syncOwnObject(id.slot);
    else w.rebuildBody(c.body);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const { return impl_->collider(id).enabled; }

void PhysicsWorld::setColliderPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale) {
    Impl& w = *impl_;
    Impl::ColliderRec& c = w.collider(id);
    assert(c.body == kNoSlot && c.character == kNoSlot && "only static colliders take a pose");
    c.pose = makeTransform(position, rotation);
    if (!(scale == c.scale)) {
        // A new size needs a new shape; leaving and re-entering drops caches built for the old one.
        BuiltShape built = buildShape(c.shapeDef, scale);
        bool wasIn = c.inWorld;
        // Leaves directly and not through syncOwnObject(), so the known touches are kept and a
        // resize alone raises no new enter event.
        if (wasIn) w.leaveWorld(c.object.get());
        c.scale = scale;
        c.minExtent = built.minExtent;
        c.shape = std::move(built.shape);
        c.shape->setUserPointer(&w.settings.layerCollisionMasks);
        c.shape->setUserIndex(c.layer);
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(c.pose * c.shapeOffset());
        if (wasIn) w.joinOwnObject(c);
        return;
    }
    c.object->setWorldTransform(c.pose * c.shapeOffset());
    // Static colliders sleep, and the step does not refresh the boxes of sleeping objects.
    if (c.inWorld) w.world.updateSingleAabb(c.object.get());
}

uint64_t PhysicsWorld::colliderUser(ColliderId id) const { return impl_->collider(id).user; }
int PhysicsWorld::colliderLayer(ColliderId id) const { return impl_->collider(id).layer; }
bool PhysicsWorld::colliderIsTrigger(ColliderId id) const { return impl_->collider(id).trigger; }

// ---- bodies ----

BodyId PhysicsWorld::addBody(const BodyDef& def) {
    Impl& w = *impl_;
    checkPositive("body mass", def.mass);
    if (def.linearDrag < 0 || def.angularDrag < 0) badDef("body drag", "must not be negative");
    BodyId id = allocSlot<Impl::BodyRec, BodyId>(w.bodies, w.freeBodies);
    Impl::BodyRec& b = w.bodies[id.slot];
    b.enabled = true;
    b.inWorld = false;
    b.kinematic = def.kinematic;
    b.useGravity = def.useGravity;
    b.mass = def.mass;
    b.linearDrag = def.linearDrag;
    b.angularDrag = def.angularDrag;
    b.freezePos = def.freezePos;
    b.freezeRot = def.freezeRot;
    b.continuous = def.continuous;
    // Clearing keeps the memory, so the room made by reserve() is still there when the slot is
    // first used.
    b.attached.clear();
    b.solid.clear();
    b.joints.clear();
    b.hasMovePos = b.hasMoveRot = false;
    // There is no motion state, so the pose lives in the body alone. The placeholder shape and the
    // missing inertia are temporary, as rebuildBody() sets both.
    btRigidBody::btRigidBodyConstructionInfo info(def.mass, nullptr, &w.placeholder);
    info.m_startWorldTransform = makeTransform(def.position, def.rotation);
    info.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kKindBody);
    b.body->setUserIndex2(static_cast<int>(id.slot));
    // With nothing attached yet this sets the mass, flags and gravity and puts the body into the
    // world.
    w.rebuildBody(id.slot);
    return id;
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    Impl::BodyRec& b = w.body(id);
    while (!b.joints.empty()) w.removeJointSlot(b.joints.back());
    w.removeBodyFromWorld(id.slot);
    // Read before the body is destroyed, since the colliders' world poses are worked out from it.
    btTransform bodyPose = b.body->getWorldTransform();
    // Colliders outlive their body and stay where they were, as static ones.
    for (uint32_t s : b.attached) {
        Impl::ColliderRec& c = w.colliders[s];
        w.forgetPairs(w.colliderId(s));
        // makeOwnObject() below replaces the object, so the old one must be out of the world
        // first.
        if (c.object && c.inWorld) w.leaveWorld(c.object.get());
        c.inWorld = false;
        c.body = kNoSlot;
        // Turns the pose relative to the body into a world pose: with the body unrotated at (5, 0,
        // 0), a local (1, 0, 0) becomes (6, 0, 0). The body slot is cleared beforehand so that
        // makeOwnObject() sees a static collider.
        c.pose = bodyPose * c.pose;
        w.makeOwnObject(s);
        w.syncOwnObject(s);
    }
    b.attached.clear();
    b.solid.clear();
    // The body goes before the compound because it points to it.
    b.body.reset();
    b.compound.reset();
    b.live = false;
    w.freeBodies.push_back(id.slot);
}

bool PhysicsWorld::isLive(BodyId id) const { return impl_->liveBody(id); }

void PhysicsWorld::reserve(std::size_t bodies, std::size_t colliders, std::size_t collidersPerBody) {
    Impl& w = *impl_;
    // Only newly added records get room for their colliders. Slots that were already free keep
    // whatever room they had.
    reserveSlots(w.bodies, w.freeBodies, bodies, [&](Impl::BodyRec& b) {
        b.attached.reserve(collidersPerBody);
        b.solid.reserve(collidersPerBody);
    });
    reserveSlots(w.colliders, w.freeColliders, colliders, [](Impl::ColliderRec&) {});
    w.members.reserve(w.members.size() + bodies + colliders);
    // The library's own side of each: its body, shapes, broadphase entries and touching pairs.
    reservePhysicsHeap(32 + 4 * (bodies + colliders));
}

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Impl::BodyRec& b = w.body(id);
    if (b.enabled == enabled) return;
    b.enabled = enabled;
    if (enabled) {
        // Bodies come back before their joints, since a constraint needs its bodies in the world
        // to act on them.
        w.addBodyToWorld(id.slot);
        b.body->activate(true);
    } else {
        w.removeBodyFromWorld(id.slot);
        // Touches found after the body is enabled again then count as new.
        for (uint32_t s : b.solid) w.forgetPairs(w.colliderId(s));
    }
    for (uint32_t s : b.attached)
        if (w.colliders[s].object) w.syncOwnObject(s);
    // A joint stays out as long as the body at its other end is disabled.
    for (uint32_t j : b.joints) w.syncJoint(j);
}

Vec3 PhysicsWorld::position(BodyId id) const {
    const auto& b = impl_->body(id);
    // Answers with a queued move's target, so code that reads the position after movePosition()
    // sees the value it set.
    return fromBt(b.hasMovePos ? b.movePos : b.body->getWorldTransform().getOrigin());
}
Quat PhysicsWorld::rotation(BodyId id) const {
    const auto& b = impl_->body(id);
    return fromBt(b.hasMoveRot ? b.moveRot : b.body->getWorldTransform().getRotation());
}

void PhysicsWorld::setPosition(BodyId id, Vec3 position) {
    auto& b = impl_->body(id);
    btTransform t = b.body->getWorldTransform();
    t.setOrigin(toBt(position));
    // Drops a queued position, which would otherwise undo this at the next step. A queued rotation
    // stays in place.
    b.hasMovePos = false;
    impl_->teleport(b, t);
}
void PhysicsWorld::setPose(BodyId id, Vec3 position, Quat rotation) {
    auto& b = impl_->body(id);
    b.hasMovePos = b.hasMoveRot = false;
    impl_->teleport(b, btTransform(toBt(rotation), toBt(position)));
}
void PhysicsWorld::setRotation(BodyId id, Quat rotation) {
    auto& b = impl_->body(id);
    btTransform t = b.body->getWorldTransform();
    t.setRotation(toBt(rotation));
    b.hasMoveRot = false;
    impl_->teleport(b, t);
}

Vec3 PhysicsWorld::velocity(BodyId id) const { return fromBt(impl_->body(id).body->getLinearVelocity()); }
void PhysicsWorld::setVelocity(BodyId id, Vec3 v) {
    auto& b = impl_->body(id);
    // Frozen axes have a factor of 0: with X frozen, (3, 1, 0) is set as (0, 1, 0).
    b.body->setLinearVelocity(toBt(v) * b.body->getLinearFactor());
    b.body->activate(true);
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const { return fromBt(impl_->body(id).body->getAngularVelocity()); }
void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 v) {
    auto& b = impl_->body(id);
    b.body->setAngularVelocity(toBt(v) * b.body->getAngularFactor());
    b.body->activate(true);
}
void PhysicsWorld::addVelocityChange(BodyId id, Vec3 change) {
    auto& b = impl_->body(id);
    // The velocity of a kinematic body comes from the moves its owner makes, so pushes are
    // ignored.
    if (b.kinematic) return;
    b.body->setLinearVelocity(b.body->getLinearVelocity() + toBt(change) * b.body->getLinearFactor());
    b.body->activate(true);
}

// Only queues the target; beforeStep() applies it and wakes the body. A second call before the
// step replaces the first.
void PhysicsWorld::movePosition(BodyId id, Vec3 position) {
    auto& b = impl_->body(id);
    b.movePos = toBt(position);
    b.hasMovePos = true;
}
// position() already includes a queued move, so calls add up: two moves by 1 from 0 end at 2.
void PhysicsWorld::moveBy(BodyId id, Vec3 offset) { movePosition(id, position(id) + offset); }
void PhysicsWorld::moveRotation(BodyId id, Quat rotation) {
    auto& b = impl_->body(id);
    b.moveRot = toBt(rotation);
    b.hasMoveRot = true;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    auto& b = impl_->body(id);
    if (b.kinematic == kinematic) return;
    b.kinematic = kinematic;
    // Pair rules depend on the motion type, so the body re-enters the world.
    bool wasIn = b.inWorld;
    impl_->removeBodyFromWorld(id.slot);
    impl_->applyMassAndFlags(b);
    // Both poses are made equal, so a body that has just become kinematic does not read an old
    // difference between them as velocity.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    if (wasIn) impl_->addBodyToWorld(id.slot);
}
bool PhysicsWorld::isKinematic(BodyId id) const { return impl_->body(id).kinematic; }

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    auto& b = impl_->body(id);
    b.useGravity = useGravity;
    impl_->applyGravity(b);
    // Also needed when gravity is switched on for a sleeping body, which would otherwise stay
    // where it is.
    b.body->activate(true);
}
bool PhysicsWorld::usesGravity(BodyId id) const { return impl_->body(id).useGravity; }

void PhysicsWorld::setMass(BodyId id, float mass) {
    checkPositive("body mass", mass);
    auto& b = impl_->body(id);
    b.mass = mass;
    // Inertia and gravity both depend on the mass and are set again. For a kinematic body the
    // value is kept and takes effect when it becomes dynamic.
    impl_->applyMassAndFlags(b);
}
float PhysicsWorld::mass(BodyId id) const { return impl_->body(id).mass; }

void PhysicsWorld::setDrag(BodyId id, float linearDrag, float angularDrag) {
    if (linearDrag < 0 || angularDrag < 0) badDef("body drag", "must not be negative");
    auto& b = impl_->body(id);
    b.linearDrag = linearDrag;
    b.angularDrag = angularDrag;
}

void PhysicsWorld::setFreezePosition(BodyId id, std::array<bool, 3> frozen) {
    auto& b = impl_->body(id);
    b.freezePos = frozen;
    impl_->applyMassAndFlags(b);
}
void PhysicsWorld::setFreezeRotation(BodyId id, std::array<bool, 3> frozen) {
    auto& b = impl_->body(id);
    b.freezeRot = frozen;
    impl_->applyMassAndFlags(b);
}
void PhysicsWorld::setContinuous(BodyId id, ContinuousMode mode) { impl_->body(id).continuous = mode; }

void PhysicsWorld::wake(BodyId id) { impl_->body(id).body->activate(true); }
bool PhysicsWorld::isSleeping(BodyId id) const {
    return impl_->body(id).body->getActivationState() == ISLAND_SLEEPING;
}

// ---- queries ----

std::optional<RayHit> PhysicsWorld::rayCast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) const {
    Vec3 d = normalized(dir);
    // A direction that normalizes to zero finds nothing, and neither does a distance that is zero,
    // negative or NaN.
    if (sqrLength(d) == 0 || !(maxDistance > 0)) return std::nullopt;
    maxDistance = std::min(maxDistance, 1e6f);  // an endless ray still needs an end point
    Impl::RayQuery q;
    q.impl = impl_.get();
    q.mask = layerMask;
    q.hitTriggers = hitTriggers;
    btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
    impl_->world.rayTest(from, to, q);
    if (q.slot == kNoSlot) return std::nullopt;
    RayHit hit;
    hit.collider = impl_->colliderId(q.slot);
    hit.user = impl_->colliders[q.slot].user;
    // The fraction is relative to the capped length: 0.25 of a 40 long ray is a distance of 10.
    // Point and distance are both derived from it, so they agree with each other.
    hit.distance = q.m_closestHitFraction * maxDistance;
    hit.point = origin + d * hit.distance;
    hit.normal = fromBt(q.normal.normalized());
    return hit;
}

bool PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask) const {
    return impl_->overlapSphere(center, radius, layerMask, nullptr);
}
size_t PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t layerMask, std::vector<ColliderId>& out) const {
    impl_->overlapSphere(center, radius, layerMask, &out);
    return out.size();
}

// ---- character mover ----

CharacterId PhysicsWorld::addCharacter(const CharacterDef& def) {
    Impl& w = *impl_;
    checkPositive("character radius", def.radius);
    checkPositive("character height", def.height);
    if (def.skinWidth < 0 || def.stepOffset < 0) badDef("character", "skin width and step offset must not be negative");
    if (!(def.slopeLimit >= 0 && def.slopeLimit <= 90)) badDef("character slope limit", "must be 0..90 degrees");
    checkLayer("character", def.layer);
    ColliderDef cd;
    // A capsule cannot be shorter than its two caps, so the height is raised to the diameter.
    cd.shape = CapsuleShape{def.radius, std::max(def.height, 2 * def.radius)};
    cd.layer = def.layer;
    cd.userData = def.userData;
    BuiltShape built = buildShape(cd.shape, {1, 1, 1});

    CharacterId id = allocSlot<Impl::CharacterRec, CharacterId>(w.characters, w.freeCharacters);
    ColliderId cid = allocSlot<Impl::ColliderRec, ColliderId>(w.colliders, w.freeColliders);
    // References are taken after both slots are allocated, because growing the lists moves their
    // records.
    Impl::CharacterRec& ch = w.characters[id.slot];
    ch.def = def;
    ch.grounded = false;
    ch.collider = cid.slot;
    Impl::ColliderRec& c = w.colliders[cid.slot];
    c.enabled = true;
    c.inWorld = false;
    c.trigger = false;
    c.layer = def.layer;
    c.user = def.userData;
    c.shapeDef = cd.shape;
    // The centre stays zero in the collider because def.center is already added to the object's
    // position. Setting it here as well would invite counting it twice.
    c.center = {};
    c.scale = {1, 1, 1};
    c.minExtent = built.minExtent;
    c.shape = std::move(built.shape);
    c.shape->setUserPointer(&w.settings.layerCollisionMasks);
    c.shape->setUserIndex(def.layer);
    c.body = kNoSlot;
    // Set before makeOwnObject(), which would otherwise take a collider without a body for a
    // static one and put it to sleep.
    c.character = id.slot;
    c.pose = btTransform::getIdentity();
    w.makeOwnObject(cid.slot);
    // The capsule stands upright with no rotation, and its object is placed at the centre and not
    // at the character's position.
    c.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(def.position + def.center)));
    w.syncOwnObject(cid.slot);
    return id;
}

void PhysicsWorld::removeCharacter(CharacterId id) {
    Impl& w = *impl_;
    assert(isLive(id));
    Impl::CharacterRec& ch = w.characters[id.slot];
    Impl::ColliderRec& c = w.colliders[ch.collider];
    c.enabled = false;
    // With the flag cleared this takes the object out of the world, which has to happen before it
    // is destroyed.
    w.syncOwnObject(ch.collider);
    w.forgetPairs(w.colliderId(ch.collider));
    c.object.reset();
    c.shape.reset();
    c.live = false;
    c.character = kNoSlot;
    w.freeColliders.push_back(ch.collider);
    ch.live = false;
    w.freeCharacters.push_back(id.slot);
}

bool PhysicsWorld::isLive(CharacterId id) const {
    const auto& cs = impl_->characters;
    return id.slot < cs.size() && cs[id.slot].live && cs[id.slot].generation == id.generation;
}

MoveResult PhysicsWorld::move(CharacterId id, Vec3 displacement, const CharacterHitFn& onHit) {
    assert(isLive(id));
    return impl_->move(impl_->characters[id.slot], displacement, onHit);
}

bool PhysicsWorld::isGrounded(CharacterId id) const {
    assert(isLive(id));
    return impl_->characters[id.slot].grounded;
}

Vec3 PhysicsWorld::characterPosition(CharacterId id) const {
    assert(isLive(id));
    const auto& ch = impl_->characters[id.slot];
    return fromBt(impl_->colliders[ch.collider].object->getWorldTransform().getOrigin()) - ch.def.center;
}

void PhysicsWorld::setCharacterPosition(CharacterId id, Vec3 position) {
    assert(isLive(id));
    auto& ch = impl_->characters[id.slot];
    auto& c = impl_->colliders[ch.collider];
    // A jump without any sweep, so the character may land inside something; the next move() first
    // pushes it out as far as it can. The grounded flag keeps the value of the last move.
    c.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position + ch.def.center)));
    if (c.inWorld) impl_->world.updateSingleAabb(c.object.get());
}

ColliderId PhysicsWorld::characterCollider(CharacterId id) const {
    assert(isLive(id));
    return impl_->colliderId(impl_->characters[id.slot].collider);
}

void PhysicsWorld::setCharacterEnabled(CharacterId id, bool enabled) {
    assert(isLive(id));
    uint32_t slot = impl_->characters[id.slot].collider;
    impl_->colliders[slot].enabled = enabled;
    impl_->syncOwnObject(slot);
}

// ---- joints ----

namespace {
// A missing b is allowed and ties the joint to the world. Both ids are checked before the add
// methods index the body records with them.
void checkJointBodies(const PhysicsWorld& w, BodyId a, BodyId b) {
    if (!w.isLive(a)) badDef("joint body a", "is not a live body");
    if (!b.isNone() && !w.isLive(b)) badDef("joint body b", "is not a live body");
    if (a == b) badDef("joint", "needs two different bodies");
}
}  // namespace

JointId PhysicsWorld::addBallJoint(BodyId a, BodyId b, Vec3 worldAnchor) {
    checkJointBodies(*this, a, b);
    Impl& w = *impl_;
    btRigidBody& ra = *w.bodies[a.slot].body;
    btVector3 anchor = toBt(worldAnchor);
    // The anchor is stored in each body's own frame as the bodies stand now. For an unrotated body
    // at (0, 5, 0), an anchor at (0, 6, 0) is (0, 1, 0) and keeps that place on the body as it
    // moves.
    btVector3 inA = ra.getWorldTransform().inverse() * anchor;
    std::unique_ptr<btTypedConstraint> c;
    if (b.isNone()) {
        c = std::make_unique<btPoint2PointConstraint>(ra, inA);
    } else {
        btRigidBody& rb = *w.bodies[b.slot].body;
        c = std::make_unique<btPoint2PointConstraint>(ra, rb, inA, rb.getWorldTransform().inverse() * anchor);
    }
    JointId id = allocSlot<Impl::JointRec, JointId>(w.joints, w.freeJoints);
    Impl::JointRec& j = w.joints[id.slot];
    j.a = a.slot;
    j.b = b.isNone() ? kNoSlot : b.slot;
    j.constraint = std::move(c);
    j.inWorld = false;
    w.bodies[a.slot].joints.push_back(id.slot);
    if (j.b != kNoSlot) w.bodies[j.b].joints.push_back(id.slot);
    // If one of the bodies is disabled, the joint is kept out of the world until setBodyEnabled()
    // brings it in.
    w.syncJoint(id.slot);
    return id;
}

JointId PhysicsWorld::addConeTwistJoint(BodyId a, BodyId b, Vec3 worldAnchor, Quat worldFrame, float swingDeg,
                                        float twistDeg) {
    checkJointBodies(*this, a, b);
    if (swingDeg < 0 || twistDeg < 0) badDef("cone twist joint", "limits must not be negative");
    Impl& w = *impl_;
    btRigidBody& ra = *w.bodies[a.slot].body;
    // One world frame is turned into a local frame for each body, so the joint is at rest in the
    // pose the bodies have now, and the limits count from there.
    btTransform frame = makeTransform(worldAnchor, worldFrame);
    constexpr float kRad = 3.14159265f / 180.0f;
    std::unique_ptr<btConeTwistConstraint> c;
    if (b.isNone()) {
        c = std::make_unique<btConeTwistConstraint>(ra, ra.getWorldTransform().inverse() * frame);
    } else {
        btRigidBody& rb = *w.bodies[b.slot].body;
        c = std::make_unique<btConeTwistConstraint>(ra, rb, ra.getWorldTransform().inverse() * frame,
                                                    rb.getWorldTransform().inverse() * frame);
    }
    // The same limit for both swing axes makes the cone round. The library wants radians: 45
    // degrees become about 0.785. Twist is the turn about the X axis of the frame.
    c->setLimit(swingDeg * kRad, swingDeg * kRad, twistDeg * kRad);
    JointId id = allocSlot<Impl::JointRec, JointId>(w.joints, w.freeJoints);
    Impl::JointRec& j = w.joints[id.slot];
    j.a = a.slot;
    j.b = b.isNone() ? kNoSlot : b.slot;
    j.constraint = std::move(c);
    j.inWorld = false;
    w.bodies[a.slot].joints.push_back(id.slot);
    if (j.b != kNoSlot) w.bodies[j.b].joints.push_back(id.slot);
    w.syncJoint(id.slot);
    return id;
}

void PhysicsWorld::removeJoint(JointId id) {
    assert(isLive(id));
    impl_->removeJointSlot(id.slot);
}

bool PhysicsWorld::isLive(JointId id) const {
    const auto& js = impl_->joints;
    return id.slot < js.size() && js[id.slot].live && js[id.slot].generation == id.generation;
}

namespace {

// Collects the simulation library's wire drawing as our own segments.
class LineCollector final : public btIDebugDraw {
public:
    explicit LineCollector(std::vector<DebugLine>& out) : out_(out) {}
    // Set by debugLines() before each object, as the library passes a colour with its lines but
    // not what they belong to.
    DebugLine::Kind kind = DebugLine::Kind::Static;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out_.push_back({fromBt(from), fromBt(to), kind});
    }
    // Left empty because debugLines() draws the contacts itself. The other empty methods are there
    // because the interface requires them.
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    std::vector<DebugLine>& out_;
    int mode_ = DBG_DrawWireframe;
};

}  // namespace

void PhysicsWorld::debugLines(std::vector<DebugLine>& out, bool contacts) const {
    out.clear();
    auto& world = impl_->world;
    LineCollector collector(out);
    // The collector lives on the stack, so the world must let go of it before this function
    // returns.
    world.setDebugDrawer(&collector);
    // Goes through members and not the library's list, which lacks the sleeping statics.
    for (const btCollisionObject* o : impl_->members) {
        // Asked first because a trigger can be static as well and should still show as a trigger.
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) collector.kind = DebugLine::Kind::Trigger;
        else if (o->isStaticObject()) collector.kind = DebugLine::Kind::Static;
        else if (!o->isActive()) collector.kind = DebugLine::Kind::Sleeping;
        else collector.kind = DebugLine::Kind::Moving;
        world.debugDrawObject(o->getWorldTransform(), o->getCollisionShape(), btVector3(1, 1, 1));
    }
    world.setDebugDrawer(nullptr);
    if (!contacts) return;
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        for (int c = 0; c < manifold.getNumContacts(); ++c) {
            const btManifoldPoint& p = manifold.getContactPoint(c);
            // Shows real contacts only. This is stricter than kTouchMargin, so a pair with a tiny
            // gap can raise an event without a mark here.
            if (p.getDistance() > 0) continue;
            const Vec3 at = fromBt(p.getPositionWorldOnB()), n = fromBt(p.m_normalWorldOnB);
            constexpr float r = 0.15f;
            // A flat cross 0.3 wide marks the point, and a line of length 0.6 from it shows the
            // normal.
            out.push_back({at - Vec3{r, 0, 0}, at + Vec3{r, 0, 0}, DebugLine::Kind::Contact});
            out.push_back({at - Vec3{0, 0, r}, at + Vec3{0, 0, r}, DebugLine::Kind::Contact});
            out.push_back({at, at + n * 0.6f, DebugLine::Kind::Contact});
        }
    }
}

}  // namespace qf
