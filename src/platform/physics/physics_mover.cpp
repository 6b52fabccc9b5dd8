// The character mover: a capsule swept through the world, sliding, stepping up and grounding.
#include "platform/physics/physics_world_impl.hpp"

#include "platform/math/fmath.hpp"

namespace qf {

// Closest obstacle for a character's capsule moving between two centres.
struct PhysicsWorld::Impl::CharacterSweep : btCollisionWorld::ConvexResultCallback {
    const Impl* impl = nullptr;
    const btCollisionObject* self = nullptr;
    uint32_t mask = kAllLayers;
    uint32_t slot = kNoSlot;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    // Tests the other object's group against mask in one direction, in place of the base class's
    // two-way group and mask test, and leaves out the capsule itself, which every sweep starts
    // inside.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        uint32_t s = impl->colliderSlotOf(r.m_hitCollisionObject, child);
        // Returning the unchanged fraction drops the hit. Of two obstacles at the same fraction
        // the first one reported is kept.
        if (!impl->queryAccepts(s, mask, false) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        slot = s;
        // Bullet may give the normal in the hit object's frame; the rest of the mover compares its
        // y with world up, so it is turned to world space here.
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        normal.safeNormalize();
        point = r.m_hitPointLocal;
        return m_closestHitFraction;
    }
};

// Working state of one move. attempt may run twice on it, so result and the pending hits belong to
// the latest attempt; the capsule centre is passed along as a value and is written to the
// collision object for good by Impl::move.
struct PhysicsWorld::Impl::Mover {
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
        // A squared length of 1e-14 is a move of 1e-7 units; anything shorter skips the sweep and
        // comes back as no hit.
        if ((to - from).length2() > 1e-14f)
            impl.world.convexSweepTest(col.shape.get(), btTransform(btQuaternion::getIdentity(), from),
                                       btTransform(btQuaternion::getIdentity(), to), s);
        return s;
    }

    void recordHit(const CharacterSweep& s) {
        CharacterHit h{
            impl.colliderId(s.slot), impl.colliders[s.slot].user, fromBt(s.point), fromBt(s.normal), moveDir, moveLen};
        impl.pendingHits.push_back(h);
    }

    // A height below twice the radius counts as a sphere, as in addCharacter: radius 0.5 with
    // height 0.6 gives 0.5, not 0.3.
    float halfHeight() const { return std::max(ch.def.height, 2 * ch.def.radius) * 0.5f; }

    // The y of a unit normal is the cosine of the slope's angle, so a 45 degree limit accepts y
    // from about 0.7070 up; the small margin keeps a slope exactly at the limit walkable.
    bool walkable(const btVector3& n) const { return n.y() >= cosSlope - 1e-4f; }

    // A capsule resting on a ledge corner sees a tilted normal; probe just past the corner.
    bool ledgeWalkable(const btVector3& hitPoint, const btVector3& normal, const btVector3& capsuleCenter) const {
        // A touch on the capsule's side is a wall, not something underfoot.
        if (normal.y() < 0.25f) return false;
        btVector3 away = hitPoint - capsuleCenter;
        away.setY(0);
        // A touch straight below the centre gives no outward direction to probe in.
        if (away.length2() < 1e-10f) return false;
        // The ray starts 0.02 beyond the corner and 0.1 above it and runs 0.2 down, so it finds a
        // top surface up to 0.1 above or below the touched point.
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
        // The skin is measured square to the surface, so a slanted approach must stop earlier
        // along its path. With a skin of 0.08, a head-on hit gives up 0.08 and a facing of 0.5
        // gives up 0.16; the floor of 0.05 caps this at 1.6 for grazing hits.
        float facing = std::max(-dir.dot(s.normal), 0.05f);
        return std::max(0.0f, s.m_closestHitFraction * dist - ch.def.skinWidth / facing);
    }

    // Which hit normals slide flattens to horizontal: none, those too steep to walk, or all of
    // them.
    enum class WallMode { None, Steep, All };

    // Moves c as far as it can go, then turns what is left of the move along the surface hit and
    // sweeps again, up to kCharacterIterations times. Whatever remains after the last pass is
    // dropped.
    void slide(btVector3& c, btVector3 remaining, WallMode wallMode) {
        btVector3 original = remaining;
        for (int i = 0; i < kCharacterIterations && remaining.length2() > 1e-12f; ++i) {
            // Swept one skin further, so an obstacle the mover already rests against at the
            // skin gap is still met and reported.
            float dist = remaining.length();
            btVector3 dir = remaining / dist;
            float reach = dist + ch.def.skinWidth;
            CharacterSweep s = sweep(c, c + dir * reach);
            if (!s.hasHit()) {
                c += remaining;
                return;
            }
            // With dist 1 and skin 0.08 the sweep covers 1.08; a head-on hit at fraction 0.5
            // allows 0.54 - 0.08 = 0.46, leaving 0.54 to slide. The min keeps the extra skin of
            // reach from lengthening the move.
            float travel = std::min(dist, travelBeforeHit(s, dir, reach));
            c += dir * travel;
            recordHit(s);
            btVector3 n = s.normal;
            if (n.y() > 0.7f)
                result.collidedBelow = true;
            else if (n.y() < -0.7f)
                result.collidedAbove = true;
            else
                result.collidedSides = true;
            // A slope too steep to walk acts as an upright wall, so sliding never climbs it.
            if (wallMode == WallMode::All || (wallMode == WallMode::Steep && !walkable(n))) {
                n.setY(0);
                // A floor or ceiling normal has no horizontal part to slide along, so the move
                // ends here.
                if (n.length2() < 1e-10f) return;
                n.normalize();
            }
            btVector3 left = dir * (dist - travel);
            remaining = left - n * left.dot(n);
            // Ends the slide once the deflected move no longer advances along the requested one,
            // which would otherwise bounce the mover back and forth in a corner.
            if (remaining.dot(original) <= 0) return;
        }
    }

    // One try at the move; with lift > 0 it steps up first and fails if it lands on no walkable
    // ground.
    bool attempt(btVector3 c, float lift, const btVector3& horizontal, float vertical, btVector3& out) {
        // Clears what an earlier failed step left behind, so its hits and flags are not reported
        // with the plain move.
        result = MoveResult{};
        impl.pendingHits.clear();
        const btVector3 up(0, 1, 0);
        const btVector3 start = c;
        float rise = lift + std::max(vertical, 0.0f), risen = 0;
        if (rise > 0) {
            CharacterSweep s = sweep(c, c + up * rise);
            risen = s.hasHit() ? travelBeforeHit(s, up, rise) : rise;
            // A ceiling met while merely lifting for a step is not reported, as the caller asked
            // for no upward move.
            if (s.hasHit() && vertical > 0) {
                result.collidedAbove = true;
                recordHit(s);
            }
            c += up * risen;
        }
        // While stepped up, only the step-down may gain height: sliding up a ledge's rounded
        // edge would otherwise climb more than the step offset.
        slide(c, horizontal, lift > 0 ? WallMode::All : WallMode::Steep);
        // Gives back the lift actually gained and adds the requested drop: lift 0.3 cut to 0.2 by
        // a ceiling, with vertical -0.1, falls 0.3. With lift 0 the upward part of a jump is kept.
        float fall = std::min(risen, lift) + std::max(-vertical, 0.0f);
        if (fall > 0) {
            CharacterSweep s = sweep(c, c - up * fall);
            if (s.hasHit()) {
                bool ground = walkable(s.normal) || ledgeWalkable(s.point, s.normal, c);
                if (lift > 0 && !ground) return false;
                // The step's height is measured from the ground we started on, below the skin.
                float startFloor = start.y() - halfHeight() - ch.def.skinWidth;
                // The capsule starts a skin above the floor, so with skin 0.08 and lift 0.3 its
                // bottom clears a ledge 0.35 high; this test still refuses that ledge.
                if (lift > 0 && s.point.y() - startFloor > lift + 1e-3f) return false;
                float travel = travelBeforeHit(s, -up, fall);
                c -= up * travel;
                recordHit(s);
                result.collidedBelow = true;
                if (ground)
                    result.grounded = true;
                else
                    slide(c, -up * (fall - travel), WallMode::None);  // slide down what is too steep to stand on
            } else {
                c -= up * fall;
            }
        }
        out = c;
        // A plain move succeeds whatever happened, so the caller gets an end position from it; a
        // step fails if it raised the capsule by more than the lift plus one skin.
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
                // The distance is negative when shapes overlap: with skin 0.08, a gap of 0.05
                // gives depth 0.03 and an overlap of 0.02 gives 0.10.
                if (!impl->queryAccepts(s, mask, false) || skin - cp.getDistance() <= depth) return 0;
                depth = skin - cp.getDistance();
                // Bullet's normal points from the second object towards the first, so it is
                // flipped when the capsule is the second.
                push = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                return 0;
            }
        };
        for (int i = 0; i < kCharacterIterations; ++i) {
            // The contact test reads the pose from the object, so each pass must write the centre
            // pushed so far; leaving one obstacle may press the capsule into another.
            col.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
            Deepest d;
            d.impl = &impl;
            d.self = col.object.get();
            d.mask = obstacleMask();
            d.skin = ch.def.skinWidth;
            // Doubles as the threshold: intrusions into the skin gap of up to 0.001 are ignored
            // and end the loop.
            d.depth = 1e-3f;
            d.m_closestDistanceThreshold = ch.def.skinWidth;
            impl.contactTestWithin(col.object.get(), ch.def.skinWidth, d);
            if (d.depth <= 1e-3f) return;
            c += d.push * d.depth;
        }
    }
};

MoveResult PhysicsWorld::Impl::move(CharacterRec& ch, Vec3 displacement, const CharacterHitFn& onHit) {
    freshenBoxes();
    ColliderRec& col = colliders[ch.collider];
    btVector3 base = col.object->getWorldTransform().getOrigin();
    // Out of the world nothing is swept or reported; the result has all four flags false and the
    // position the mover already had.
    if (!col.inWorld) return MoveResult{false, false, false, false, fromBt(base) - ch.def.center};
    float len = length(displacement);
    Mover m{
        *this, ch, col, len > 0 ? displacement / len : Vec3{}, len, qf::cos(ch.def.slopeLimit * 3.14159265f / 180.0f),
        {}};
    m.depenetrate(base);
    btVector3 horizontal(displacement.x, 0, displacement.z);
    // Steps are tried just for a mover that ended its last move on the ground and now goes
    // sideways without rising, so a jump does not climb ledges.
    bool tryStep = ch.grounded && ch.def.stepOffset > 0 && horizontal.length2() > 1e-12f && displacement.y <= 0;
    btVector3 end = base;
    // A failed step starts again from the same base without lift, and that second attempt
    // overwrites end.
    if (!tryStep || !m.attempt(base, ch.def.stepOffset, horizontal, displacement.y, end))
        m.attempt(base, 0, horizontal, displacement.y, end);
    // Standing still on the ground still counts as grounded.
    if (!m.result.grounded && displacement.y <= 0) {
        // The capsule normally floats one skin above the ground, so the probe reaches two, 0.16
        // for a skin of 0.08. It sets the grounded flag only; the capsule is not pulled down.
        CharacterSweep s = m.sweep(end, end - btVector3(0, 2.0f * ch.def.skinWidth, 0));
        if (s.hasHit() && m.walkable(s.normal)) m.result.grounded = true;
    }
    col.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
    // The broadphase box must follow the new pose, or later sweeps and queries would look for the
    // capsule where it was.
    world.updateSingleAabb(col.object.get());
    ch.grounded = m.result.grounded;
    m.result.position = fromBt(end) - ch.def.center;
    reportedHits.clear();
    // One collider may be hit in several sweeps of a move; its first hit is the one passed on. The
    // handler runs after the pose and grounded state are stored, so it sees the finished move.
    for (const CharacterHit& h : pendingHits) {
        if (std::find(reportedHits.begin(), reportedHits.end(), h.collider) != reportedHits.end()) continue;
        reportedHits.push_back(h.collider);
        if (onHit) onHit(h);
    }
    return m.result;
}

// ---- character mover ----

CharacterId PhysicsWorld::addCharacter(const CharacterDef& def) {
    Impl& w = *impl_;
    checkPositive("character radius", def.radius);
    checkPositive("character height", def.height);
    if (def.skinWidth < 0 || def.stepOffset < 0) badDef("character", "skin width and step offset must not be negative");
    // Written as a negated range so that a NaN limit is refused too.
    if (!(def.slopeLimit >= 0 && def.slopeLimit <= 90)) badDef("character slope limit", "must be 0..90 degrees");
    checkLayer("character", def.layer);
    ColliderDef cd;
    cd.shape = CapsuleShape{def.radius, std::max(def.height, 2 * def.radius)};
    cd.layer = def.layer;
    cd.userData = def.userData;
    BuiltShape built = buildShape(cd.shape, {1, 1, 1});

    CharacterId id = allocSlot<Impl::CharacterRec, CharacterId>(w.characters, w.freeCharacters);
    ColliderId cid = allocSlot<Impl::ColliderRec, ColliderId>(w.colliders, w.freeColliders);
    Impl::CharacterRec& ch = w.characters[id.slot];
    ch.def = def;
    ch.grounded = false;
    ch.collider = cid.slot;
    Impl::ColliderRec& c = w.colliders[cid.slot];
    c.enabled = true;
    c.inWorld = false;
    c.trigger = false;
    c.layer = def.layer;
    w.countCollider(c.layer, true);
    c.user = def.userData;
    c.shapeDef = cd.shape;
    c.center = {};
    c.scale = {1, 1, 1};
    c.minExtent = built.minExtent;
    c.shape = std::move(built.shape);
    c.shape->setUserPointer(&w.settings.layerCollisionMasks);
    c.shape->setUserIndex(def.layer);
    // The capsule is an ordinary collider record with no body; the character field leads back to
    // its owner.
    c.body = kNoSlot;
    c.character = id.slot;
    c.pose = btTransform::getIdentity();
    w.makeOwnObject(cid.slot);
    // The object holds the capsule's centre, so center is added here and taken off again wherever
    // a position is returned. The pose is set before the sync that may put the object into the
    // world.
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
    // With enabled already false, the sync takes the object out of the world before it is
    // destroyed; the object goes before the shape because it points to it.
    w.syncOwnObject(ch.collider);
    w.forgetPairs(w.colliderId(ch.collider));
    c.object.reset();
    c.shape.reset();
    c.live = false;
    w.countCollider(c.layer, false);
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

// Teleports without sweeping or pushing out of obstacles; the next move does the pushing. The
// grounded state stays as the last move left it.
void PhysicsWorld::setCharacterPosition(CharacterId id, Vec3 position) {
    assert(isLive(id));
    auto& ch = impl_->characters[id.slot];
    auto& c = impl_->colliders[ch.collider];
    c.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(position + ch.def.center)));
    if (!c.inWorld) return;
    impl_->freshenBoxes();
    impl_->world.updateSingleAabb(c.object.get());
}

ColliderId PhysicsWorld::characterCollider(CharacterId id) const {
    assert(isLive(id));
    return impl_->colliderId(impl_->characters[id.slot].collider);
}

// Keeps the character's slots, pose and id, so it can be enabled again where it stood.
void PhysicsWorld::setCharacterEnabled(CharacterId id, bool enabled) {
    assert(isLive(id));
    uint32_t slot = impl_->characters[id.slot].collider;
    impl_->colliders[slot].enabled = enabled;
    impl_->syncOwnObject(slot);
}

}  // namespace qf
