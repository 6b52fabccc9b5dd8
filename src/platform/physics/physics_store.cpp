// The body and collider store: slots, world membership, pair rules' inputs and every setter.
#include "platform/physics/physics_world_impl.hpp"

namespace qf {

// Keeps bodies and colliders in slot arrays and holds the simulation world in agreement with them
// as they are added, changed and removed. Scaled shape definitions become collision shapes here; a
// body's enabled solid colliders are merged into one compound on its rigid body, while a static or
// trigger collider has a collision object of its own. Changes of shape or motion type take the
// object out through leaveWorld and back in through joinWorld, which keep the member list and the
// world's list in step. Teleports are only noted, and freshenBoxes brings those boxes up to date
// before membership changes.
BuiltShape buildShape(const Shape& shape, Vec3 scale) {
    BuiltShape out;
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
        // Absolute values let a mirrored scale through: a half extent of 2 at scale -1.5 becomes
        // 3. A scale of zero ends up at the check below.
        btVector3 half(box->halfExtents.x * std::fabs(scale.x), box->halfExtents.y * std::fabs(scale.y),
                       box->halfExtents.z * std::fabs(scale.z));
        for (int i = 0; i < 3; ++i) checkPositive("box half extents (scaled)", half[i]);
        auto b = std::make_unique<btBoxShape>(half);
        out.minExtent = half[half.minAxis()];
        // The default rounding margin would swallow thin boxes.
        b->setMargin(std::min(0.04f, 0.2f * out.minExtent));
        out.shape = std::move(b);
    } else if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
        // A sphere stays round, so the largest axis scale wins: radius 0.5 at scale (1, 2, -3)
        // gives 1.5.
        float r = sphere->radius * std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
        checkPositive("sphere radius (scaled)", r);
        out.shape = std::make_unique<btSphereShape>(r);
        out.minExtent = r;
    } else {
        const auto& cap = std::get<CapsuleShape>(shape);
        // The capsule stands along y, so x and z widen it and only y lengthens it.
        float r = cap.radius * maxAbs(scale.x, scale.z);
        float h = cap.height * std::fabs(scale.y);
        checkPositive("capsule radius (scaled)", r);
        if (h < 0 || !std::isfinite(h)) badDef("capsule height", "must not be negative");
        // The height includes both caps, while btCapsuleShape wants the part between them: height
        // 2 with radius 0.5 leaves 1. When nothing is left, as with height 0.6 and radius 0.5, the
        // radius decides and the shape is a plain sphere.
        float cylinder = h - 2.0f * r;
        if (cylinder > 1e-5f)
            out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
            out.shape = std::make_unique<btSphereShape>(r);
        out.minExtent = r;
    }
    return out;
}

void PhysicsWorld::Impl::joinWorld(btCollisionObject* o, int group, int mask) {
    // A new broadphase entry may be paired at once with the boxes it overlaps, so those of
    // teleported bodies must be current first.
    freshenBoxes();
    // The place in members is kept on the object itself, so leaveWorld finds it without a search.
    o->setUserIndex3(static_cast<int>(members.size()));
    members.push_back(o);
    if (auto* rb = btRigidBody::upcast(o))
        world.addRigidBody(rb, group, mask);
    else
        world.addCollisionObject(o, group, mask);
    if (walked(o)) return;
    // Added last, so it comes off the end; the walk would have left it as it is after the
    // first step.
    world.objectList().pop_back();
    // With a stale index, a later removal could take out whichever object holds that place by
    // then.
    o->setWorldArrayIndex(-1);
    o->setIslandTag(-1);
    o->setCompanionId(-2);
}

void PhysicsWorld::Impl::leaveWorld(btCollisionObject* o) {
    freshenBoxes();
    const bool wasWalked = walked(o);
    // This has to come before the removal, which destroys the broadphase handle that the search
    // compares.
    if (early.active) {
        // Its broadphase entry goes with it; the early filing then no longer matches the step's.
        const auto gone = std::find(early.proxies.begin(), early.proxies.end(), o->getBroadphaseHandle());
        if (gone != early.proxies.end()) {
            early.proxies.erase(gone);
            early.disturbed = true;
        }
    }
    // An object off the list is not found there, and only its broadphase entry goes.
    if (auto* rb = btRigidBody::upcast(o))
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(o);
    // The last member fills the gap: removing B from A B C D leaves A D C. If the object is itself
    // the last, it is given its own index again for a moment, which is why the reset to -1 comes
    // after.
    const int i = o->getUserIndex3();
    btCollisionObject* moved = members.back();
    members[i] = moved;
    moved->setUserIndex3(i);
    members.pop_back();
    o->setUserIndex3(-1);
    // The library moved its last walked object into the gap; put the list back in member order.
    if (wasWalked || walked(moved)) relist();
}

// Rewrites the world's list in place so that its objects stand in member order, each knowing its
// index. Nothing is added or dropped, so the walked members must be exactly the objects already on
// the list. The cost grows with all members, walked or not.
void PhysicsWorld::Impl::relist() {
    btCollisionObjectArray& list = world.objectList();
    int k = 0;
    for (btCollisionObject* o : members) {
        if (!walked(o)) continue;
        list[k] = o;
        o->setWorldArrayIndex(k);
        ++k;
    }
    assert(k == list.size());
}

// Moves a collider's own object in or out of the world to match colliderBelongsInWorld, and does
// nothing if it already matches. Callers change the collider or its body first and call this
// afterwards.
void PhysicsWorld::Impl::syncOwnObject(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    if (!c.object) return;
    bool want = colliderBelongsInWorld(c);
    if (want == c.inWorld) return;
    // The step moves attached objects only while they are in the world, so the pose may be long
    // out of date. It is set before joining because joining files the box at that pose.
    if (want) {
        if (c.body != kNoSlot)
            c.object->setWorldTransform(bodies[c.body].body->getWorldTransform() * c.pose * c.shapeOffset());
        joinOwnObject(c);
    } else {
        leaveWorld(c.object.get());
        forgetPairs(colliderId(slot));
    }
    c.inWorld = want;
}

// The group is a single bit, so layer 3 joins as group 8, and the mask is that layer's row of the
// table.
void PhysicsWorld::Impl::joinOwnObject(ColliderRec& c) {
    joinWorld(c.object.get(), static_cast<int>(1u << c.layer), static_cast<int>(settings.layerCollisionMasks[c.layer]));
}

// Builds the object but leaves joining to syncOwnObject. Shape, pose, body and character must be
// set beforehand, and an earlier object must have left the world, since it is destroyed here.
void PhysicsWorld::Impl::makeOwnObject(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kKindCollider);
    c.object->setUserIndex2(static_cast<int>(slot));
    int flags = c.object->getCollisionFlags();
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.body == kNoSlot && c.character == kNoSlot) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        c.object->setWorldTransform(c.pose * c.shapeOffset());
        // Asleep, so the step leaves its box alone; what touches it still wakes nothing.
        c.object->forceActivationState(ISLAND_SLEEPING);
    } else {
        // These objects are moved from outside the solver. They are kept awake so that the step
        // goes on updating their boxes.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        c.object->forceActivationState(DISABLE_DEACTIVATION);
    }
    c.object->setCollisionFlags(flags);
}

// emitEvents reports a pair only when it is absent from previousTouches, so after this a touch
// that still holds is reported as an enter again.
void PhysicsWorld::Impl::forgetPairs(ColliderId id) {
    std::erase_if(previousTouches, [id](const Touch& t) { return t.a == id || t.b == id; });
}

// Brings the rigid body in line with the record's mass, motion type, frozen axes and gravity. It
// reads b.solid and b.compound, so both must be final before the call. A body that is not
// kinematic is also woken.
void PhysicsWorld::Impl::applyMassAndFlags(BodyRec& b) {
    btRigidBody& rb = *b.body;
    btCollisionShape* shape = b.solid.empty() ? static_cast<btCollisionShape*>(&placeholder) : b.compound.get();
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
        // setMassProps marks a body without mass as static. Writing back the flags read earlier
        // takes that mark off again and leaves the body kinematic only.
        rb.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(b.mass, inertia);
        rb.setCollisionFlags(flags);
        rb.setMassProps(b.mass, inertia);
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    // setMassProps changes the inertia in body space; the world-space tensor has to be worked out
    // again from it.
    rb.updateInertiaTensor();
    // A factor of 0 cancels motion along that axis, so freezing only y gives (1, 0, 1).
    btVector3 lin(b.freezePos[0] ? 0 : 1, b.freezePos[1] ? 0 : 1, b.freezePos[2] ? 0 : 1);
    btVector3 ang(b.freezeRot[0] ? 0 : 1, b.freezeRot[1] ? 0 : 1, b.freezeRot[2] ? 0 : 1);
    rb.setLinearFactor(lin);
    rb.setAngularFactor(ang);
    // setGravity stores a force worked out from the mass, so it has to follow setMassProps.
    applyGravity(b);
}

void PhysicsWorld::Impl::applyGravity(BodyRec& b) {
    btRigidBody& rb = *b.body;
    bool on = b.useGravity && !b.kinematic;
    // The flag keeps the world from putting its own gravity back on a body that has it switched
    // off.
    rb.setFlags(on ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(on ? toBt(settings.gravity) : btVector3(0, 0, 0));
}

// Group and mask are unions over the solid colliders: parts on layers 1 and 3 give group 2 | 8 =
// 10. The pair filter is therefore coarse, and addTouch checks the layers of the two colliders
// again. A body without solid colliders joins with 0 for both, so it still moves but passes no
// group and mask test.
void PhysicsWorld::Impl::addBodyToWorld(uint32_t slot) {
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
void PhysicsWorld::Impl::teleport(BodyRec& b, const btTransform& t) {
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->activate(true);
    // Outside the world there is no box to update, and joining files it from the current pose. The
    // flag keeps a body from being listed twice, so many teleports in a row cost one update.
    if (!b.inWorld || b.staleBox) return;
    b.staleBox = true;
    // The slot comes from the address, so b must be an element of bodies and not a copy.
    staleBoxes.push_back(static_cast<uint32_t>(&b - bodies.data()));
}

// Updates the boxes of bodies teleported since the last call and costs next to nothing when there
// are none. The step empties the same list by itself, because it updates the boxes of awake bodies
// anyway.
void PhysicsWorld::Impl::freshenBoxes() {
    for (uint32_t slot : staleBoxes) {
        BodyRec& b = bodies[slot];
        if (!b.staleBox) continue;
        b.staleBox = false;
        if (b.live && b.inWorld) world.updateSingleAabb(b.body.get());
    }
    staleBoxes.clear();
}

void PhysicsWorld::Impl::removeBodyFromWorld(uint32_t slot) {
    BodyRec& b = bodies[slot];
    if (!b.inWorld) return;
    leaveWorld(b.body.get());
    b.inWorld = false;
}

// Rebuilds the compound from the enabled solid colliders. The body leaves and re-enters the
// world so no cached pair or manifold refers to the old shape.
void PhysicsWorld::Impl::rebuildBody(uint32_t slot) {
    BodyRec& b = bodies[slot];
    removeBodyFromWorld(slot);
    // This must run while b.solid still names the old parts, because a collider that drops out now
    // is not in the new list.
    for (uint32_t s : b.solid) forgetPairs(colliderId(s));
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.attached.size()));
    b.solid.clear();
    b.minExtent = kPlaceholderRadius;
    float minExtent = 1e30f;
    for (uint32_t s : b.attached) {
        ColliderRec& c = colliders[s];
        if (c.trigger || !c.enabled) continue;
        // Children and b.solid grow together, so child i of the compound is collider b.solid[i].
        // Skipping a collider in only one of them would break that match.
        compound->addChildShape(c.pose * c.shapeOffset(), c.shape.get());
        b.solid.push_back(s);
        // The thinnest part counts: parts of 0.5 and 0.1 give 0.1, which beforeStep compares with
        // the distance travelled to decide on a sweep.
        minExtent = std::min(minExtent, c.minExtent);
    }
    if (!b.solid.empty()) b.minExtent = minExtent;
    // The body is pointed at the new compound before the next line frees the old one.
    b.body->setCollisionShape(b.solid.empty() ? static_cast<btCollisionShape*>(&placeholder) : compound.get());
    b.compound = std::move(compound);
    applyMassAndFlags(b);
    if (b.enabled) addBodyToWorld(slot);
}

// ---- colliders ----

ColliderId PhysicsWorld::addCollider(const ColliderDef& def) {
    Impl& w = *impl_;
    checkLayer("collider", def.layer);
    if (!def.body.isNone() && !w.liveBody(def.body)) badDef("collider body", "is not a live body");
    // The checks and the shape come before allocSlot, so a definition refused up to here has not
    // taken a slot.
    BuiltShape built = buildShape(def.shape, def.scale);
    ColliderId id = allocSlot<Impl::ColliderRec, ColliderId>(w.colliders, w.freeColliders);
    Impl::ColliderRec& c = w.colliders[id.slot];
    c.enabled = true;
    c.inWorld = false;
    c.trigger = def.trigger;
    c.layer = def.layer;
    w.countCollider(c.layer, true);
    c.user = def.userData;
    c.shapeDef = def.shape;
    c.center = def.center;
    c.scale = def.scale;
    c.minExtent = built.minExtent;
    c.shape = std::move(built.shape);
    // The shape carries its layer and the mask table, so both can be read where only the shape is
    // at hand, as with a child of a compound. A replacement shape needs the same two values.
    c.shape->setUserPointer(&w.settings.layerCollisionMasks);
    c.shape->setUserIndex(def.layer);
    c.character = kNoSlot;
    c.body = def.body.isNone() ? kNoSlot : def.body.slot;
    // The pose means world space for a collider without a body and body space for an attached one.
    c.pose = c.body == kNoSlot ? makeTransform(def.position, def.rotation) : makeTransform(def.localPos, def.localRot);
    c.object.reset();
    // A solid collider on a body gets no object, and setColliderEnabled relies on that to tell the
    // two kinds apart. A trigger on a body gets one and is also listed in attached, so it follows
    // the body.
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
    // Switching it off first is what makes syncOwnObject take the object out of the world.
    c.enabled = false;
    if (c.object) w.syncOwnObject(id.slot);
    w.forgetPairs(id);
    if (c.body != kNoSlot) {
        // The collider leaves attached before the rebuild, or it would be put into the new
        // compound. Its shape is freed only after that, since the old compound still points at it.
        std::erase(w.bodies[c.body].attached, id.slot);
        if (!c.trigger) w.rebuildBody(c.body);
    }
    c.object.reset();
    c.shape.reset();
    c.live = false;
    w.countCollider(c.layer, false);
    w.freeColliders.push_back(id.slot);
}

bool PhysicsWorld::isLive(ColliderId id) const { return impl_->liveCollider(id); }

void PhysicsWorld::setColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    Impl::ColliderRec& c = w.collider(id);
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    w.forgetPairs(id);
    // Without an object of its own the collider is a solid part of a body, and only a rebuild of
    // the compound can add or drop it.
    if (c.object)
        w.syncOwnObject(id.slot);
    else
        w.rebuildBody(c.body);
}

bool PhysicsWorld::colliderEnabled(ColliderId id) const { return impl_->collider(id).enabled; }

// Moves a static collider and, if the scale differs, gives it a new shape. Known pairs are kept,
// so a touch that lasts through the change raises no second enter event.
void PhysicsWorld::setColliderPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale) {
    Impl& w = *impl_;
    Impl::ColliderRec& c = w.collider(id);
    assert(c.body == kNoSlot && c.character == kNoSlot && "only static colliders take a pose");
    c.pose = makeTransform(position, rotation);
    if (!(scale == c.scale)) {
        // A new size needs a new shape; leaving and re-entering drops caches built for the old one.
        BuiltShape built = buildShape(c.shapeDef, scale);
        bool wasIn = c.inWorld;
        // The object leaves while its old shape still exists, as the assignment to c.shape below
        // destroys that shape. c.inWorld stays true because the object is back before the return.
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
    if (!c.inWorld) return;
    // Moving a box may pair it at once with others, so the boxes of teleported bodies are brought
    // up to date first.
    w.freshenBoxes();
    w.world.updateSingleAabb(c.object.get());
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
    // A body is listed at most once, so with this capacity teleport can add to the list without
    // allocating.
    w.staleBoxes.reserve(w.bodies.capacity());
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
    // A reused slot may still hold the lists of its former body.
    b.attached.clear();
    b.solid.clear();
    b.joints.clear();
    b.hasMovePos = b.hasMoveRot = false;
    btRigidBody::btRigidBodyConstructionInfo info(def.mass, nullptr, &w.placeholder);
    info.m_startWorldTransform = makeTransform(def.position, def.rotation);
    info.m_friction = def.friction;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kKindBody);
    b.body->setUserIndex2(static_cast<int>(id.slot));
    // With no colliders yet this sets mass and flags on the placeholder shape and puts the body
    // into the world.
    w.rebuildBody(id.slot);
    return id;
}

// Takes the body apart in order: joints, which refer to it, then its place in the world, then its
// colliders. The pose is read before the rigid body is destroyed, since the colliders need it to
// stay in place.
void PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    Impl::BodyRec& b = w.body(id);
    while (!b.joints.empty()) w.removeJointSlot(b.joints.back());
    w.removeBodyFromWorld(id.slot);
    btTransform bodyPose = b.body->getWorldTransform();
    // Colliders outlive their body and stay where they were, as static ones.
    for (uint32_t s : b.attached) {
        Impl::ColliderRec& c = w.colliders[s];
        w.forgetPairs(w.colliderId(s));
        // A trigger's object has to leave before makeOwnObject replaces and destroys it.
        if (c.object && c.inWorld) w.leaveWorld(c.object.get());
        c.inWorld = false;
        c.body = kNoSlot;
        // The pose turns from body space to world space: with the body at x = 10 and unrotated, a
        // local x of 1 becomes 11. c.body is already cleared, so makeOwnObject builds a static
        // object.
        c.pose = bodyPose * c.pose;
        w.makeOwnObject(s);
        w.syncOwnObject(s);
    }
    b.attached.clear();
    b.solid.clear();
    // The rigid body goes before the compound it points at.
    b.body.reset();
    b.compound.reset();
    b.live = false;
    w.freeBodies.push_back(id.slot);
}

bool PhysicsWorld::isLive(BodyId id) const { return impl_->liveBody(id); }

void PhysicsWorld::reserve(std::size_t bodies, std::size_t colliders, std::size_t collidersPerBody) {
    Impl& w = *impl_;
    reserveSlots(w.bodies, w.freeBodies, bodies, [&](Impl::BodyRec& b) {
        b.attached.reserve(collidersPerBody);
        b.solid.reserve(collidersPerBody);
    });
    reserveSlots(w.colliders, w.freeColliders, colliders, [](Impl::ColliderRec&) {});
    // Each body or collider takes at most one place in members, so the sum is enough.
    w.members.reserve(w.members.size() + bodies + colliders);
    w.staleBoxes.reserve(w.bodies.capacity());
    // The library's own side of each: its body, shapes, broadphase entries and touching pairs.
    reservePhysicsHeap(32 + 4 * (bodies + colliders));
}

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Impl::BodyRec& b = w.body(id);
    if (b.enabled == enabled) return;
    b.enabled = enabled;
    if (enabled) {
        w.addBodyToWorld(id.slot);
        b.body->activate(true);
    } else {
        w.removeBodyFromWorld(id.slot);
        // Once enabled again, the body reports its touches anew.
        for (uint32_t s : b.solid) w.forgetPairs(w.colliderId(s));
    }
    // Only triggers have an object here; the solid parts came or went with the body itself.
    for (uint32_t s : b.attached)
        if (w.colliders[s].object) w.syncOwnObject(s);
    for (uint32_t j : b.joints) w.syncJoint(j);
}

Vec3 PhysicsWorld::position(BodyId id) const {
    const auto& b = impl_->body(id);
    // A pending move counts as the position already, although the rigid body gets there only in
    // the next step.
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
    // A pending position move is dropped, or the next step would undo this one. A pending rotation
    // stays in force.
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
    // The factor removes frozen axes: (3, 4, 5) with y frozen becomes (3, 0, 5).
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
    // The velocity of a kinematic body is derived from its moves, so a change to it is ignored.
    if (b.kinematic) return;
    b.body->setLinearVelocity(b.body->getLinearVelocity() + toBt(change) * b.body->getLinearFactor());
    b.body->activate(true);
}

// Only stores a target, which beforeStep applies and clears; a second call before then replaces
// the first. For a body outside the world the target waits until it is back.
void PhysicsWorld::movePosition(BodyId id, Vec3 position) {
    auto& b = impl_->body(id);
    b.movePos = toBt(position);
    b.hasMovePos = true;
}
// Starts from the pending target, so moves add up: two calls with 1 from x = 0 lead to 2.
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
    // Without this, a pose difference left from before the switch could be read as velocity in the
    // next step.
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    if (wasIn) impl_->addBodyToWorld(id.slot);
}
bool PhysicsWorld::isKinematic(BodyId id) const { return impl_->body(id).kinematic; }

void PhysicsWorld::setUseGravity(BodyId id, bool useGravity) {
    auto& b = impl_->body(id);
    b.useGravity = useGravity;
    impl_->applyGravity(b);
    // A sleeping body would otherwise stay where it is after its gravity is switched on.
    b.body->activate(true);
}
bool PhysicsWorld::usesGravity(BodyId id) const { return impl_->body(id).useGravity; }

void PhysicsWorld::setMass(BodyId id, float mass) {
    checkPositive("body mass", mass);
    auto& b = impl_->body(id);
    b.mass = mass;
    // For a kinematic body the mass is only remembered and takes effect once it is no longer
    // kinematic.
    impl_->applyMassAndFlags(b);
}
float PhysicsWorld::mass(BodyId id) const { return impl_->body(id).mass; }

void PhysicsWorld::setFriction(BodyId id, float friction) {
    if (!(friction >= 0)) badDef("body friction", "must not be negative");
    impl_->body(id).body->setFriction(friction);
}

// beforeStep divides the velocity by 1 + drag * dt, so a drag of 2 at dt 0.02 divides by 1.04. Any
// size of drag slows the body without turning it around.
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
// Kinematic bodies are held in DISABLE_DEACTIVATION, so this is false for them even when they
// stand still.
bool PhysicsWorld::isSleeping(BodyId id) const { return impl_->body(id).body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace qf
