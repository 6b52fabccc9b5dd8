/*
 * Keeps scene components and the physics simulation in agreement: component values and object
 * poses are pushed in before a step, and simulated poses and contact events are carried back out
 * after it. Bodies, colliders, movers and joints register through the add and remove methods, and
 * prepare() then reconciles them in that order, because colliders and joints need the ids of
 * bodies. Bodies, colliders and movers cache the values last pushed or read back, and bitwise
 * comparison with that cache decides what has to be sent. The raycast and sphere queries run
 * prepare() first, so they see changes made since the last step. Events cross over as packed
 * handles that are resolved on delivery, since handlers may destroy what they name.
 */
#include "platform/physics/physics_system.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/kits/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

namespace {

// A component's handle, packed into the simulation's user value so events name it safely.
uint64_t userOf(const Live& live) { return (static_cast<uint64_t>(live.slotIndex()) << 32) | live.slotGeneration(); }
// High 32 bits are the slot index, low 32 the generation: 0x0000000500000003 asks for slot 5,
// generation 3. The result is null when the lookup finds nothing or finds a Live that is not a
// Component, so callers must test it.
Component* componentOf(uint64_t user) {
    Live* live = HandleSlots::lookup(static_cast<uint32_t>(user >> 32), static_cast<uint32_t>(user));
    return dynamic_cast<Component*>(live);
}

// Exact comparisons: poses are compared with the very values read back last time, so any real
// change shows and an untouched object never looks moved. (The builtin: the browser build's C++
// library has no std::bit_cast.)
bool same(float a, float b) { return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b); }
// Works on bits, so 0.0 and -0.0 count as different, while a NaN equals the identical NaN and does
// not look like a new change on each step.
bool same(Vec3 a, Vec3 b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }
bool same(Quat a, Quat b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w); }

// The index check comes first because std::get throws on the wrong alternative. Whatever is
// neither box nor sphere is taken for a capsule, so a further alternative in Shape would need its
// own branch.
bool sameShape(const Shape& a, const Shape& b) {
    if (a.index() != b.index()) return false;
    if (auto* box = std::get_if<BoxShape>(&a)) return same(box->halfExtents, std::get<BoxShape>(b).halfExtents);
    if (auto* sphere = std::get_if<SphereShape>(&a)) return same(sphere->radius, std::get<SphereShape>(b).radius);
    const auto& ca = std::get<CapsuleShape>(a);
    const auto& cb = std::get<CapsuleShape>(b);
    return same(ca.radius, cb.radius) && same(ca.height, cb.height);
}

std::string placeOf(const Component& c) { return std::string(c.typeName()) + " on " + c.object().path(); }

// A root has depth 0 and its grandchild 2. prepare() sorts bodies by this number, so parents are
// handled before their children.
int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Sizes must not turn negative when an object is mirrored: a scale of (-2, 1, 1) is simulated as
// (2, 1, 1).
Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

ContinuousMode modeOf(const RigidBody& rb) { return rb.continuous ? ContinuousMode::Always : ContinuousMode::Auto; }
std::array<bool, 3> frozenPosition(const RigidBody& rb) {
    return {rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ};
}
std::array<bool, 3> frozenRotation(const RigidBody& rb) {
    return {rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ};
}

// Accepts null, which deliverHits() relies on: dynamic_cast of a null pointer is null. A component
// that is not a Collider, such as a mover, also gives null.
RigidBody* bodyOf(Component* c) {
    if (auto* col = dynamic_cast<Collider*>(c)) return col->attachedBody();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life.

int PhysicsSystem::layerNamed(std::string_view name) const {
    // Without this check an empty name would match the first layer that was left unnamed. Where
    // two layers share a name, the lower index wins.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

PhysicsSystem::PhysicsSystem(World& world, const ProjectSettings& settings)
    : world_(world), layerNames_(settings.layers) {
    PhysicsSettings ps;
    ps.gravity = settings.gravity;
    ps.velocityIterations = settings.velocityIterations;
    ps.layerCollisionMasks = settings.layerCollisions;
    // Must exist before the component loop below, because addBody() and addMover() call into it at
    // once.
    sim_ = std::make_unique<PhysicsWorld>(ps);
    pending_.reserve(256);
    world_.watchedChanges().reserve(256);
    // The world's clock owns the fixed step: its loop runs the steps, and everything reads it there.
    world.time().fixedDeltaTime = settings.fixedStep;
    events_.reserve(256);
    seenPoses_.reserve(1024);
    hits_.reserve(16);
    overlaps_.reserve(32);
    world.setSystemOf(this);

    // Components that were enabled before the system existed join now; the rest join as they
    // are enabled (adding twice is harmless).
    for (Component* c : world.components()) {
        // A collider may come before the body above it in this walk. That does no harm, since
        // attachment is worked out later, in prepare().
        if (!c->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<RigidBody*>(c))
            addBody(*rb);
        else if (auto* col = dynamic_cast<Collider*>(c))
            addCollider(*col);
        else if (auto* mover = dynamic_cast<CharacterMover*>(c))
            addMover(*mover);
        else if (auto* joint = dynamic_cast<Joint*>(c))
            addJoint(*joint);
    }
}

// The components may outlive the system, so their back pointers and ids are reset here. A later
// remove call then sees a foreign system_ and returns at once. Nothing is removed from the
// simulation one by one, as it is destroyed together with this object.
PhysicsSystem::~PhysicsSystem() {
    for (RigidBody* b : bodies_) {
        b->system_ = nullptr;
        b->id_ = {};
    }
    for (Collider* c : colliders_) {
        c->system_ = nullptr;
        c->id_ = {};
        c->built_ = false;
        c->pending_ = false;
        c->object().watchPose(false);
    }
    for (CharacterMover* m : movers_) {
        m->system_ = nullptr;
        m->id_ = {};
    }
    for (Joint* j : joints_) {
        j->system_ = nullptr;
        j->id_ = {};
    }
    world_.removeSystem(this);
    // The slot is emptied only while it still points here, so a system installed later is not
    // unregistered by mistake.
    if (world_.systemOf<PhysicsSystem>() == this) world_.setSystemOf<PhysicsSystem>(nullptr);
}

PhysicsSystem* PhysicsSystem::of(const World& world) { return world.systemOf<PhysicsSystem>(); }

// For callers that know the system exists; hasPhysics() is the test for those that don't.
PhysicsSystem& physics(World& world) {
    PhysicsSystem* s = PhysicsSystem::of(world);
    assert(s && "the world has no physics system");
    return *s;
}

bool hasPhysics(World& world) { return PhysicsSystem::of(world) != nullptr; }

// ---------------------------------------------------------------------------------------------
// The fixed step.

void PhysicsSystem::physicsStep(World&, float step) {
    // The order matters. Changes made by game code must be in the simulation before it steps, and
    // the new poses must be on the objects before handlers run, so that a handler reads positions
    // from after the step.
    prepare();
    sim_->step(step);
    writeBack();
    deliverEvents();
}

void PhysicsSystem::sceneLoaded(World&) {
    // Has to come first, because colliders are built in prepare() and not when they register.
    prepare();
    sim_->settleStatics();
}

// Can run many times between two steps, since queries call it as well. Unchanged bodies, colliders
// and movers are then compared with their caches but not pushed again.
void PhysicsSystem::prepare() {
    if (orderDirty_) {
        // Depth decides first, then registration order: a root with serial 9 still precedes a
        // child with serial 2. The serial also makes the result repeatable, as std::sort does not
        // keep the order of equal elements.
        std::sort(bodies_.begin(), bodies_.end(), [](const RigidBody* a, const RigidBody* b) {
            return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->serial_ < b->serial_;
        });
        orderDirty_ = false;
    }
    // Bodies first: colliders joining a body need its id, joints need both bodies.
    for (RigidBody* b : bodies_) syncBody(*b);
    // The flag mirrors membership in pending_, so a collider is listed once even if its object is
    // reported repeatedly or attachments are dirty too.
    auto markPending = [this](Collider& c) {
        if (c.pending_) return;
        c.pending_ = true;
        pending_.push_back(&c);
    };
    // Entries are handles because an object may have been destroyed after it was recorded; those
    // resolve to null and are skipped.
    for (const Handle<SceneObject>& h : world_.watchedChanges()) {
        SceneObject* o = h.get();
        if (!o) continue;
        for (const auto& comp : o->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->system_ == this) markPending(*c);
    }
    world_.watchedChanges().clear();
    // A body that joined or left can change the nearest body of any collider below it, so all of
    // them are looked at again.
    if (attachmentsDirty_)
        for (Collider* c : colliders_) markPending(*c);
    // In registration order, as a walk over every collider would go: the simulation's slots
    // and so its results follow the order colliders are built in.
    std::sort(pending_.begin(), pending_.end(),
              [](const Collider* a, const Collider* b) { return a->serial_ < b->serial_; });
    for (Collider* c : pending_) {
        syncCollider(*c);
        if (!c->builtAttached_) seenPoses_.push_back(&c->object());
    }
    // Colliders attached to a body stay listed and are compared on each prepare(), since
    // transforms between them and the body may change. Refused ones stay as well, having no live
    // id. Static colliders that were built leave, and return when their object is reported as
    // changed.
    std::erase_if(pending_, [this](Collider* c) {
        const bool done = c->built_ && !c->builtAttached_ && sim_->isLive(c->id_);
        if (done) c->pending_ = false;
        return done;
    });
    for (SceneObject* o : seenPoses_) o->clearPoseChanged();
    seenPoses_.clear();
    // Cleared only after the collider loop, because syncCollider() reads it to choose between a
    // new search and the cached body.
    attachmentsDirty_ = false;
    for (CharacterMover* m : movers_) syncMover(*m);
    for (Joint* j : joints_) syncJoint(*j);
}

void PhysicsSystem::writeBack() {
    // Parents come first in bodies_, so a child written later lands where its own body is.
    for (RigidBody* rb : bodies_) {
        if (!sim_->isLive(rb->id_)) continue;
        const Vec3 p = sim_->position(rb->id_);
        const Quat r = sim_->rotation(rb->id_);
        // Compared with the simulation's own last values, not with the object's pose, which may
        // differ by rounding after passing through the parent's transform.
        const bool moved = !same(p, rb->bodyPos_), turned = !same(r, rb->bodyRot_);
        // A resting body is not written, so its object follows a moving parent. syncBody() sees
        // that difference on the next prepare() and places the body there.
        if (!moved && !turned) continue;
        SceneObject& o = rb->object();
        if (moved) o.setPosition(p);
        if (turned) o.setRotation(r);
        rb->bodyPos_ = p;
        rb->bodyRot_ = r;
        // Read back from the object instead of storing p: conversion to a local pose and back can
        // turn 1.1 into 1.1000001. Storing p would make syncBody() take that rounding for a move
        // by game code and push it into the simulation.
        rb->objectPos_ = o.position();
        rb->objectRot_ = o.rotation();
    }
}

void PhysicsSystem::deliverEvents() {
    // A copy: handlers may query or change the simulation while we walk the list.
    events_.assign(sim_->events().begin(), sim_->events().end());
    for (const ContactEvent& e : events_) {
        const Handle<Component> self = componentOf(e.selfUser);
        const Handle<Component> other = componentOf(e.otherUser);
        Component* s = self.get();
        Component* o = other.get();
        // Both sides must still resolve, but only the receiver has to be enabled; the other one is
        // merely described in the contact.
        if (!s || !o || !s->isActiveAndEnabled()) continue;
        Contact contact;
        contact.otherCollider = Handle<Live>(o);
        contact.otherObject = &o->object();
        contact.otherBody = Handle<Live>(bodyOf(o));
        contact.point = e.point;
        contact.normal = e.normal;
        contact.relativeVelocity = e.relativeVelocity;
        const bool trigger = e.kind == ContactEvent::Kind::TriggerEnter;
        // Body and object are noted before the first delivery, so the second goes to the body the
        // collider had when the event arrived, even if a handler has detached it since. Being
        // handles, they read as null if a handler destroyed them.
        const Handle<RigidBody> body = bodyOf(s);
        const Handle<SceneObject> ownObject = &s->object();
        deliverTo(*ownObject.get(), trigger, contact);
        // The body's object hears it too, unless it is the same object or a handler switched
        // the collider off meanwhile.
        s = self.get();
        RigidBody* rb = body.get();
        if (!s || !s->isActiveAndEnabled() || !rb || &rb->object() == ownObject.get()) continue;
        deliverTo(rb->object(), trigger, contact);
    }
}

void PhysicsSystem::deliverTo(SceneObject& object, bool trigger, const Contact& contact) {
    const Handle<SceneObject> target = &object;
    // Index loop with the object re-checked each time: a handler may add components, or
    // deactivate or destroy this object.
    for (std::size_t i = 0;; ++i) {
        SceneObject* o = target.get();
        // The size is read again on each pass, so a component that a handler appends is reached by
        // the same event.
        if (!o || i >= o->components().size()) break;
        Component* c = o->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (trigger)
            c->triggerEntered(contact);
        else
            c->collisionEntered(contact);
    }
}

void PhysicsSystem::reserveCopies(const SceneObject& original, int copies) {
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    original.componentsInChildren(bodies, true);
    original.componentsInChildren(colliders, true);
    // A negative count becomes 0 and does not wrap to a huge unsigned number. Ten copies of an
    // original with 2 bodies and 3 colliders make room for 20 and 30 more.
    const auto n = static_cast<std::size_t>(std::max(copies, 0));
    bodies_.reserve(bodies_.size() + n * bodies.size());
    colliders_.reserve(colliders_.size() + n * colliders.size());
    sim_->reserve(n * bodies.size(), n * colliders.size(), colliders.size());
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies.

void PhysicsSystem::addBody(RigidBody& rb) {
    if (rb.system_ == this) return;
    const SceneObject& o = rb.object();
    BodyDef d;
    // Scene data cannot give a mass of 0 or a negative drag: the field limits refuse them.
    d.mass = rb.mass;
    d.linearDrag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.friction = rb.friction;
    d.kinematic = rb.kinematic;
    d.useGravity = rb.useGravity;
    d.freezePos = frozenPosition(rb);
    d.freezeRot = frozenRotation(rb);
    d.continuous = modeOf(rb);
    d.position = o.position();
    d.rotation = o.rotation();
    rb.system_ = this;
    rb.id_ = sim_->addBody(d);
    // The baseline for applyBodyFields(): with it in place, the first sync sends nothing unless a
    // field has changed since.
    rb.applied_ = d;
    // Velocities stored on the component are handed over once and then cleared, so they cannot be
    // applied a second time.
    sim_->setVelocity(rb.id_, rb.pendingVelocity_);
    sim_->setAngularVelocity(rb.id_, rb.pendingAngular_);
    rb.pendingVelocity_ = rb.pendingAngular_ = {};
    rb.objectPos_ = d.position;
    rb.objectRot_ = d.rotation;
    // Read back rather than copied from d, because writeBack() compares bits with what the
    // simulation reports.
    rb.bodyPos_ = sim_->position(rb.id_);
    rb.bodyRot_ = sim_->rotation(rb.id_);
    rb.depth_ = depthOf(o);
    rb.serial_ = nextSerial_++;
    bodies_.push_back(&rb);
    // The body was appended without regard to depth, and colliders at or below its object may now
    // belong to it. Both are settled in the next prepare().
    orderDirty_ = true;
    attachmentsDirty_ = true;
}

void PhysicsSystem::removeBody(RigidBody& rb) {
    if (rb.system_ != this) return;
    // Its colliders stay in the simulation as static ones until the next prepare() moves them to
    // another body or makes them static for good; its joints go with it.
    if (sim_->isLive(rb.id_)) sim_->removeBody(rb.id_);
    rb.id_ = {};
    rb.system_ = nullptr;
    // A body that comes back starts at rest.
    rb.pendingVelocity_ = rb.pendingAngular_ = {};
    // Erasing keeps the others in order, so no new sort is needed; only the attachments have to be
    // looked up again.
    std::erase(bodies_, &rb);
    attachmentsDirty_ = true;
}

// applied_ mirrors what the simulation was last told. Each branch must update both: a value sent
// but not recorded would be sent again on each sync. The pose is not handled here but in
// syncBody().
void PhysicsSystem::applyBodyFields(RigidBody& rb) {
    BodyDef& a = rb.applied_;
    const BodyId id = rb.id_;
    if (!same(rb.mass, a.mass)) {
        a.mass = rb.mass;
        sim_->setMass(id, rb.mass);
    }
    // Both drags go through one setter, so a change in either sends the pair.
    if (!same(rb.drag, a.linearDrag) || !same(rb.angularDrag, a.angularDrag)) {
        a.linearDrag = rb.drag;
        a.angularDrag = rb.angularDrag;
        sim_->setDrag(id, rb.drag, rb.angularDrag);
    }
    if (!same(rb.friction, a.friction)) {
        a.friction = rb.friction;
        sim_->setFriction(id, rb.friction);
    }
    if (rb.kinematic != a.kinematic) {
        a.kinematic = rb.kinematic;
        sim_->setKinematic(id, rb.kinematic);
    }
    if (rb.useGravity != a.useGravity) {
        a.useGravity = rb.useGravity;
        sim_->setUseGravity(id, rb.useGravity);
    }
    if (frozenPosition(rb) != a.freezePos) {
        a.freezePos = frozenPosition(rb);
        sim_->setFreezePosition(id, a.freezePos);
    }
    if (frozenRotation(rb) != a.freezeRot) {
        a.freezeRot = frozenRotation(rb);
        sim_->setFreezeRotation(id, a.freezeRot);
    }
    if (modeOf(rb) != a.continuous) {
        a.continuous = modeOf(rb);
        sim_->setContinuous(id, a.continuous);
    }
}

void PhysicsSystem::syncBody(RigidBody& rb) {
    if (!sim_->isLive(rb.id_)) return;
    applyBodyFields(rb);
    // A pose that is not the one we last wrote or pushed was set by game code or carried by a
    // moving parent: the body is placed there, keeping its velocity.
    const SceneObject& o = rb.object();
    const Vec3 p = o.position();
    const Quat r = o.rotation();
    const bool moved = !same(p, rb.objectPos_), turned = !same(r, rb.objectRot_);
    if (!moved && !turned) return;
    // When only one part changed, only that part is pushed. The other keeps the simulation's own
    // value instead of a copy that went through the object's transforms.
    if (moved && turned)
        sim_->setPose(rb.id_, p, r);
    else if (moved)
        sim_->setPosition(rb.id_, p);
    else
        sim_->setRotation(rb.id_, r);
    rb.objectPos_ = p;
    rb.objectRot_ = r;
    // Without this refresh, writeBack() would take the pose just pushed for movement by the
    // simulation.
    rb.bodyPos_ = sim_->position(rb.id_);
    rb.bodyRot_ = sim_->rotation(rb.id_);
}

// ---------------------------------------------------------------------------------------------
// Colliders.

void PhysicsSystem::addCollider(Collider& c) {
    if (c.system_ == this) return;
    c.system_ = this;
    c.id_ = {};
    c.built_ = false;
    c.body_.reset();
    c.builtAttached_ = false;
    c.serial_ = nextSerial_++;
    // Only queued here. Building waits for prepare(), when the bodies it might attach to have been
    // registered.
    c.pending_ = true;
    pending_.push_back(&c);
    // Matched by one watchPose(false), either in removeCollider() or in the destructor.
    c.object().watchPose(true);
    colliders_.push_back(&c);
}

void PhysicsSystem::removeCollider(Collider& c) {
    if (c.system_ != this) return;
    if (sim_->isLive(c.id_)) sim_->removeCollider(c.id_);
    c.id_ = {};
    c.built_ = false;
    c.body_.reset();
    c.builtAttached_ = false;
    c.system_ = nullptr;
    // A pointer left in pending_ would be followed by the next prepare(), possibly after the
    // collider is destroyed.
    if (c.pending_) std::erase(pending_, &c);
    c.pending_ = false;
    c.object().watchPose(false);
    std::erase(colliders_, &c);
}

// The search starts at the collider's own object and goes up, and the first body in this
// simulation wins. A wheel with its own simulated body uses that one; once that body is removed,
// the wheel's collider falls to the car's body above it.
RigidBody* PhysicsSystem::nearestBody(const Collider& c) const {
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->system_ == this && sim_->isLive(rb->id_))
                return rb;
    return nullptr;
}

void PhysicsSystem::syncCollider(Collider& c) {
    // The walk up the hierarchy is needed only if bodies came or went or the collider was never
    // built; otherwise the cached body still holds.
    RigidBody* body = (attachmentsDirty_ || !c.built_) ? nearestBody(c) : c.body_.get();
    const SceneObject& o = c.object();
    const Shape shape = c.shape();
    const int layer = o.layer();
    const Vec3 scale = c.fixedSize ? Vec3{1, 1, 1} : c.shapeScale(absolute(o.lossyScale()));
    Vec3 pos;
    Quat rot;
    if (body) {
        // Pose relative to the body, composed from local transforms so that it comes out the same
        // every step while nothing in between changes.
        const SceneObject& bodyObject = body->object();
        pos = c.center;
        rot = c.shapeTurn();
        // Stops short of the body's object, so the body's own motion never enters the offset. For
        // a collider on the body's own object the loop does not run and the offset is simply its
        // center.
        for (const SceneObject* s = &o; s && s != &bodyObject; s = s->parent()) {
            pos = s->localRotation() * qf::scale(s->localScale(), pos) + s->localPosition();
            rot = s->localRotation() * rot;
        }
        // The body is simulated without a scale, so its object's scale goes into the offset: a
        // child at local (1, 0, 0) under a body scaled by 2 ends up at (2, 0, 0). The sign is kept
        // here, so mirroring flips the offset though not the size.
        pos = qf::scale(bodyObject.lossyScale(), pos);
    } else {
        pos = o.transformPoint(c.center);
        rot = o.rotation() * c.shapeTurn();
    }

    // builtAttached_ covers a case the handle cannot: if the body was destroyed, body_ reads null
    // and equals a null search result, yet the collider was built with a body-relative pose. Pose
    // and scale force a rebuild only for attached colliders; static ones are moved in place below.
    const bool rebuild = !c.built_ || body != c.body_.get() || c.builtAttached_ != (body != nullptr) ||
                         !sameShape(shape, c.builtShape_) || c.isTrigger != c.builtTrigger_ || layer != c.builtLayer_ ||
                         (body && (!same(scale, c.builtScale_) || !same(pos, c.builtPos_) || !same(rot, c.builtRot_)));
    if (!rebuild) {
        if (body || !sim_->isLive(c.id_)) return;
        if (same(pos, c.builtPos_) && same(rot, c.builtRot_) && same(scale, c.builtScale_)) return;
        // A static collider follows its object.
        try {
            sim_->setColliderPose(c.id_, pos, rot, scale);
        } catch (const std::invalid_argument& e) {
            logError(placeOf(c) + ": " + e.what());
        }
        // Recorded even if the simulation refused the pose, so the same values are not tried and
        // logged again on each prepare().
        c.builtPos_ = pos;
        c.builtRot_ = rot;
        c.builtScale_ = scale;
        c.builtCenter_ = c.center;
        return;
    }

    if (sim_->isLive(c.id_)) sim_->removeCollider(c.id_);
    c.id_ = {};
    ColliderDef d;
    d.shape = shape;
    d.trigger = c.isTrigger;
    d.layer = layer;
    // Comes back in events and query results, where componentOf() turns it into the component
    // again.
    d.userData = userOf(c);
    d.scale = scale;
    if (body) {
        d.body = body->id_;
        d.localPos = pos;
        d.localRot = rot;
    } else {
        d.position = pos;
        d.rotation = rot;
    }
    try {
        c.id_ = sim_->addCollider(d);
    } catch (const std::invalid_argument& e) {
        // Stays out of the simulation until one of its values changes.
        logError(placeOf(c) + ": " + e.what());
    }
    // Set after a refusal too. The cache then matches the refused values, and the error is logged
    // once and not on each prepare().
    c.built_ = true;
    c.body_ = body;
    c.builtAttached_ = body != nullptr;
    c.builtShape_ = shape;
    c.builtTrigger_ = c.isTrigger;
    c.builtLayer_ = layer;
    c.builtScale_ = scale;
    c.builtPos_ = pos;
    c.builtRot_ = rot;
    c.builtCenter_ = c.center;
    // The bytes are copied raw, so watched_ must be set and the watched block must fit the
    // snapshot buffer.
    assert(c.watched_ && c.watchedBytes_ <= sizeof c.builtWatched_);
    std::memcpy(c.builtWatched_, c.watched_, c.watchedBytes_);
}

// ---------------------------------------------------------------------------------------------
// Character movers.

namespace {
// A character has one radius, so the larger horizontal scale counts: radius 0.5 and height 2 under
// scale (2, 3, 1) become 1 and 6. Skin width, step offset and slope limit are not scaled. The
// position is left for buildMover() to fill in.
CharacterDef moverDef(const CharacterMover& m, Vec3 scale) {
    CharacterDef d;
    d.radius = m.radius * std::max(scale.x, scale.z);
    d.height = m.height * scale.y;
    d.center = qf::scale(m.center, scale);
    d.skinWidth = m.skinWidth;
    d.stepOffset = m.stepOffset;
    d.slopeLimit = m.slopeLimit;
    d.layer = m.object().layer();
    d.userData = userOf(m);
    return d;
}
// Leaves out the position on purpose of its use in syncMover(): a changed position moves the
// existing character and does not rebuild it.
bool sameDef(const CharacterDef& a, const CharacterDef& b) {
    return same(a.radius, b.radius) && same(a.height, b.height) && same(a.center, b.center) &&
           same(a.skinWidth, b.skinWidth) && same(a.stepOffset, b.stepOffset) && same(a.slopeLimit, b.slopeLimit) &&
           a.layer == b.layer;
}
}  // namespace

void PhysicsSystem::addMover(CharacterMover& m) {
    if (m.system_ == this) return;
    m.system_ = this;
    m.id_ = {};
    m.velocity_ = {};
    movers_.push_back(&m);
    // Built at once, unlike a collider, because a character does not depend on any body's id.
    buildMover(m);
}

void PhysicsSystem::removeMover(CharacterMover& m) {
    if (m.system_ != this) return;
    if (sim_->isLive(m.id_)) sim_->removeCharacter(m.id_);
    m.id_ = {};
    m.system_ = nullptr;
    std::erase(movers_, &m);
}

void PhysicsSystem::buildMover(CharacterMover& m) {
    if (sim_->isLive(m.id_)) sim_->removeCharacter(m.id_);
    m.id_ = {};
    const Vec3 scale = absolute(m.object().lossyScale());
    CharacterDef d = moverDef(m, scale);
    d.position = m.object().position();
    try {
        m.id_ = sim_->addCharacter(d);
    } catch (const std::invalid_argument& e) {
        logError(placeOf(m) + ": " + e.what());
    }
    // Kept even after a refusal, so syncMover() tries again only when the scale or a setting
    // changes.
    m.builtDef_ = d;
    m.builtScale_ = scale;
    m.objectPos_ = d.position;
}

void PhysicsSystem::syncMover(CharacterMover& m) {
    const Vec3 scale = absolute(m.object().lossyScale());
    // A rebuild also takes the object's current position, so the position check below can be
    // skipped.
    if (!same(scale, m.builtScale_) || !sameDef(moverDef(m, scale), m.builtDef_)) return buildMover(m);
    if (!sim_->isLive(m.id_)) return;
    const Vec3 p = m.object().position();
    if (same(p, m.objectPos_)) return;
    sim_->setCharacterPosition(m.id_, p);
    m.objectPos_ = p;
}

MoveResult PhysicsSystem::moveMover(CharacterMover& m, Vec3 displacement) {
    // Brings in a teleport or a changed size first, so the move starts from where the object is
    // now.
    syncMover(m);
    if (!sim_->isLive(m.id_)) return {};
    SceneObject& o = m.object();
    const Vec3 before = sim_->characterPosition(m.id_);
    const Handle<CharacterMover> mover = &m;
    // Captures one pointer, so the callback fits inside std::function without a heap block.
    MoveResult result = sim_->move(m.id_, displacement, [this](const CharacterHit& h) {
        hits_.push_back({Handle<CharacterMover>(), h});
    });
    // Hits of this move were pushed with an empty handle, recognised by generation 0, and get
    // their mover here. Entries from an outer move still being delivered already have theirs and
    // stay as they are.
    for (PendingHit& p : hits_)
        if (p.mover.rawGeneration() == 0) p.mover = mover;
    const Vec3 after = sim_->characterPosition(m.id_);
    o.setPosition(after);
    m.objectPos_ = o.position();
    const float dt = world_.time().deltaTime;
    // Based on the distance really covered, not the one asked for: a move of 1 stopped by a wall
    // after 0.25, with a delta time of 0.02, gives 12.5. A delta time of 0 gives zero velocity
    // instead of a division by zero.
    m.velocity_ = dt > 0 ? (after - before) / dt : Vec3{};
    // Comes last because a handler may move or destroy the mover; m is not touched afterwards.
    deliverHits();
    return result;
}

void PhysicsSystem::deliverHits() {
    // A move made inside a handler adds its hits to the list being walked; the outermost
    // delivery empties it.
    if (hitDelivery_ > 0) return;
    ++hitDelivery_;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        // Copied, because a nested move can grow hits_ and reallocate it under a reference. Such
        // additions are reached by this same loop, as its bound is read again each time.
        const PendingHit p = hits_[i];
        Component* touched = componentOf(p.hit.user);
        CharacterMoverHit hit;
        // Null if the touched component no longer resolves. The hit is still delivered, with its
        // object and body null as well.
        hit.collider = touched;
        hit.object = touched ? &touched->object() : nullptr;
        hit.body = bodyOf(touched);
        hit.point = p.hit.point;
        hit.normal = p.hit.normal;
        hit.moveDirection = p.hit.moveDirection;
        hit.moveLength = p.hit.moveLength;
        const Handle<SceneObject> target = p.mover ? &p.mover->object() : nullptr;
        for (std::size_t k = 0;; ++k) {
            SceneObject* o = target.get();
            // Mover and target are checked before each handler, so one that disables or destroys
            // the mover ends the delivery of this hit.
            if (!o || !p.mover || !p.mover->isActiveAndEnabled() || k >= o->components().size()) break;
            Component* c = o->components()[k].get();
            if (!c->isActiveAndEnabled()) continue;
            if (auto* handler = dynamic_cast<CharacterHitHandler*>(c)) handler->characterHit(hit);
        }
    }
    hits_.clear();
    --hitDelivery_;
}

// ---------------------------------------------------------------------------------------------
// Joints.

void PhysicsSystem::addJoint(Joint& j) {
    if (j.system_ == this) return;
    j.system_ = this;
    j.id_ = {};
    joints_.push_back(&j);
}

void PhysicsSystem::removeJoint(Joint& j) {
    if (j.system_ != this) return;
    if (sim_->isLive(j.id_)) sim_->removeJoint(j.id_);
    j.id_ = {};
    j.system_ = nullptr;
    std::erase(joints_, &j);
}

// Runs for each joint on each prepare(), so a joint whose bodies are not ready is simply tried
// again next time.
void PhysicsSystem::syncJoint(Joint& j) {
    // Made once both bodies are simulated; made again after either left (which removes it).
    if (sim_->isLive(j.id_)) return;
    RigidBody* own = j.object().component<RigidBody>();
    if (!own) {
        // complained_ limits the log to one message, as the attempt itself is repeated on each
        // prepare().
        if (!j.complained_) logError(placeOf(j) + ": needs a RigidBody on the same object");
        j.complained_ = true;
        return;
    }
    if (!own->inSimulation()) return;
    BodyId other{};
    // Set but gone or not simulated: wait rather than pin the body to the world.
    if (j.connectedBody.rawGeneration() != 0) {
        RigidBody* rb = j.connectedBody.get();
        if (!rb || !rb->inSimulation() || rb == own) return;
        other = rb->id_;
    }
    const SceneObject& o = j.object();
    try {
        // Anchor and rotation are taken from the object's pose at this moment, so a joint made
        // again later is set up from wherever the object is then.
        j.id_ = j.create(*sim_, own->id_, other, o.transformPoint(j.anchor), o.rotation());
    } catch (const std::invalid_argument& e) {
        if (!j.complained_) logError(placeOf(j) + ": " + e.what());
        j.complained_ = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries and settings.

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 origin, Vec3 dir, float maxDistance, LayerMask mask,
                                                 bool hitTriggers) {
    prepare();
    const std::optional<RayHit> hit = sim_->rayCast(origin, dir, maxDistance, mask.bits, hitTriggers);
    if (!hit) return std::nullopt;
    Component* c = componentOf(hit->user);
    // A hit whose component no longer resolves is reported as a miss; no search is made for
    // something behind it.
    if (!c) return std::nullopt;
    RaycastHit out;
    out.collider = c;
    out.object = &c->object();
    out.body = bodyOf(c);
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

bool PhysicsSystem::checkSphere(Vec3 center, float radius, LayerMask mask) {
    prepare();
    return sim_->overlapSphere(center, radius, mask.bits);
}

size_t PhysicsSystem::overlapSphere(Vec3 center, float radius, LayerMask mask, std::vector<Handle<Component>>& out) {
    prepare();
    out.clear();
    sim_->overlapSphere(center, radius, mask.bits, overlaps_);
    // Ids without a resolvable component are dropped, so the returned count is that of the handles
    // in out and may be smaller than the number of overlaps found.
    for (ColliderId id : overlaps_)
        if (Component* c = componentOf(sim_->colliderUser(id))) out.emplace_back(c);
    return out.size();
}

Vec3 PhysicsSystem::gravity() const { return sim_->gravity(); }
// Goes straight to the simulation, which holds the current value; the project's setting is used
// only at construction.
void PhysicsSystem::setGravity(Vec3 gravity) { sim_->setGravity(gravity); }
int PhysicsSystem::defaultVelocityIterations() const { return sim_->settings().velocityIterations; }
std::size_t PhysicsSystem::walkedObjectCount() const { return sim_->walkedObjectCount(); }
std::size_t PhysicsSystem::objectCount() const { return sim_->objectCount(); }

// Shows the simulation as it stands: unlike the queries it does not call prepare(), so changes
// made since the last one are not drawn yet.
void PhysicsSystem::debugLines(std::vector<DebugLine>& out, bool contacts) const { sim_->debugLines(out, contacts); }

}  // namespace qf
