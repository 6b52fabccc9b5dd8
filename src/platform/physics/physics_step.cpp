// One fixed step and the enter events it produces.
#include "platform/physics/physics_world_impl.hpp"

namespace qf {

void PhysicsWorld::Impl::beforeStep(float dt) {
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
            if (!b.kinematic) rb.setInterpolationWorldTransform(t);
            rb.activate(true);
            b.hasMovePos = b.hasMoveRot = false;
        }
        b.stepStartPos = rb.getWorldTransform().getOrigin();
        b.stepStartVel = rb.getLinearVelocity();
        b.sweptThisStep = false;
        if (!b.kinematic && rb.isActive()) {
            if (b.linearDrag > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + b.linearDrag * dt));
            if (b.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + b.angularDrag * dt));
            float speed = rb.getLinearVelocity().length();
            bool ccd = !b.solid.empty() && (b.continuous == ContinuousMode::Always ||
                                            (b.continuous == ContinuousMode::Auto && speed * dt > b.minExtent));
            b.sweptThisStep = ccd;
        }
        // The turning term of a body that is not turning at all (every part +0, as a body with
        // its rotation frozen keeps it) adds only zeros to the solver's sums, which start from
        // that +0; it is left out rather than worked out.
        const btVector3& w = rb.getAngularVelocity();
        const bool still = __builtin_bit_cast(uint32_t, w.x()) == 0 && __builtin_bit_cast(uint32_t, w.y()) == 0 &&
                           __builtin_bit_cast(uint32_t, w.z()) == 0;
        rb.setFlags(still ? rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                          : rb.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        for (uint32_t cs : b.attached) {
            ColliderRec& c = colliders[cs];
            if (c.object && c.inWorld) c.object->setWorldTransform(rb.getWorldTransform() * c.pose * c.shapeOffset());
        }
    }
}

void PhysicsWorld::Impl::addTouch(uint32_t s0, uint32_t s1, const btVector3& point, const btVector3& normalOn0) {
    const ColliderRec& c0 = colliders[s0];
    const ColliderRec& c1 = colliders[s1];
    if (!layersAllow(settings.layerCollisionMasks, c0.layer, c1.layer)) return;
    Party p0{colliderMotion(c0), c0.trigger, true, c0.body};
    Party p1{colliderMotion(c1), c1.trigger, true, c1.body};
    if (!partiesMayTouch(p0, p1)) return;
    Touch t;
    t.kind = (c0.trigger || c1.trigger) ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::CollisionEnter;
    t.point = point;
    if (s0 < s1) {
        t.a = colliderId(s0), t.b = colliderId(s1), t.normalOnA = normalOn0;
    } else {
        t.a = colliderId(s1), t.b = colliderId(s0), t.normalOnA = -normalOn0;
    }
    touches.push_back(t);
}

void PhysicsWorld::Impl::gatherManifoldTouches() {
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
        if (s0 == kNoSlot || s1 == kNoSlot || s0 == s1) continue;
        addTouch(s0, s1, (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f, pt.m_normalWorldOnB);
    }
}

// The world's own swept test skips compound shapes, and every body here is one, so fast
// bodies are swept with a sphere after the step and pulled back to their first solid hit; the
// contact there is resolved in the next step.
struct PhysicsWorld::Impl::SolidSweep : btCollisionWorld::ConvexResultCallback {
    const Impl* impl = nullptr;
    const btCollisionObject* self = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self || !ConvexResultCallback::needsCollision(proxy)) return false;
        Party other = impl->partyOf(obj);
        return !other.trigger && partiesMayTouch(impl->partyOf(self), other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

void PhysicsWorld::Impl::clampFastBodies() {
    for (uint32_t s = 0; s < bodies.size(); ++s) {
        BodyRec& b = bodies[s];
        if (!b.live || !b.inWorld || !b.sweptThisStep || b.solid.empty()) continue;
        btTransform t = b.body->getWorldTransform();
        btVector3 motion = t.getOrigin() - b.stepStartPos;
        if (motion.length2() < 1e-12f) continue;
        querySphere.setUnscaledRadius(b.minExtent * 0.8f);
        SolidSweep sweep;
        sweep.impl = this;
        sweep.self = b.body.get();
        sweep.m_collisionFilterGroup = b.body->getBroadphaseProxy()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = b.body->getBroadphaseProxy()->m_collisionFilterMask;
        world.convexSweepTest(&querySphere, btTransform(btQuaternion::getIdentity(), b.stepStartPos),
                              btTransform(btQuaternion::getIdentity(), t.getOrigin()), sweep);
        if (!sweep.hasHit()) continue;
        t.setOrigin(b.stepStartPos + motion * sweep.m_closestHitFraction);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        world.updateSingleAabb(b.body.get());
    }
}

// Triggers do not stop a fast body, so the world's own swept test skips them; sweep here.
struct PhysicsWorld::Impl::TriggerSweep : btCollisionWorld::ConvexResultCallback {
    Impl* impl = nullptr;
    uint32_t bodySlot = kNoSlot, bodyCollider = kNoSlot;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj->getUserIndex() != kKindCollider) return false;
        const ColliderRec& c = impl->colliders[obj->getUserIndex2()];
        return c.trigger && c.body != bodySlot;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        impl->addTouch(bodyCollider, static_cast<uint32_t>(r.m_hitCollisionObject->getUserIndex2()), r.m_hitPointLocal,
                       n);
        return m_closestHitFraction;  // keep going: every trigger on the path counts
    }
};

void PhysicsWorld::Impl::gatherSweptTriggerTouches() {
    TriggerSweep sweep;
    sweep.impl = this;
    for (uint32_t s = 0; s < bodies.size(); ++s) {
        BodyRec& b = bodies[s];
        if (!b.live || !b.inWorld || !b.sweptThisStep || b.solid.empty()) continue;
        const btVector3& to = b.body->getWorldTransform().getOrigin();
        if ((to - b.stepStartPos).length2() < 1e-12f) continue;
        querySphere.setUnscaledRadius(b.minExtent);
        sweep.bodySlot = s;
        sweep.bodyCollider = b.solid[0];
        sweep.m_closestHitFraction = 1;
        btTransform from(btQuaternion::getIdentity(), b.stepStartPos), end(btQuaternion::getIdentity(), to);
        world.convexSweepTest(&querySphere, from, end, sweep);
    }
}

Vec3 PhysicsWorld::Impl::stepVelocity(const ColliderRec& c) const {
    return c.body == kNoSlot ? Vec3{} : fromBt(bodies[c.body].stepStartVel);
}

void PhysicsWorld::Impl::emitEvents() {
    auto less = [](const Touch& x, const Touch& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    auto same = [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; };
    std::sort(touches.begin(), touches.end(), less);  // stable_sort would allocate a buffer every step
    touches.erase(std::unique(touches.begin(), touches.end(), same), touches.end());
    events.clear();
    auto prev = previousTouches.begin();
    for (const Touch& t : touches) {
        while (prev != previousTouches.end() && less(*prev, t)) ++prev;
        if (prev != previousTouches.end() && same(*prev, t)) continue;
        const ColliderRec& ca = colliders[t.a.slot];
        const ColliderRec& cb = colliders[t.b.slot];
        Vec3 rel = stepVelocity(ca) - stepVelocity(cb);
        Vec3 point = fromBt(t.point), normal = fromBt(t.normalOnA);
        events.push_back({t.kind, t.a, t.b, ca.user, cb.user, point, normal, rel});
        events.push_back({t.kind, t.b, t.a, cb.user, ca.user, point, -normal, -rel});
    }
    std::swap(touches, previousTouches);
    touches.clear();
}

// The broadphase moves what has come to rest into a tree of its own, one leaf at a time. Statics
// added in order along a route make that tree a chain (a depth near 200 for 500 of them) that
// every moving box and ray walks down; it is rebuilt balanced whenever it has grown by a
// quarter.
void PhysicsWorld::Impl::balanceSettledTree() {
    btDbvt& tree = broadphase.m_sets[1];
    balancedSettledLeaves = std::min(balancedSettledLeaves, tree.m_leaves);
    if (tree.m_leaves <= balancedSettledLeaves + balancedSettledLeaves / 4 + 16) return;
    tree.optimizeTopDown(8);  // below 8 leaves a pairwise merge; past that it costs the cube of the count
    balancedSettledLeaves = tree.m_leaves;
}

// The broadphase files a box that has not changed for a full cycle of its stages into its tree
// of settled objects: a level's statics all go at its second step, one insertion each into a
// tree that grows as a chain along the route, and the tree is balanced after. That work is done
// here as the level loads instead, with the very same insertions and balancing, so the second
// step finds it done. Only where the result is the same: the settled tree is empty beforehand
// and the tree of moving boxes keeps at most one other leaf, whose shape no move can change.
void PhysicsWorld::Impl::settleStatics() {
    btDbvtBroadphase& bp = broadphase;
    if (early.active || bp.m_sets[1].m_leaves != 0 || bp.m_deferedcollide) return;
    const int stage = bp.m_stageCurrent;
    int statics = 0;
    for (int k = 0; k < btDbvtBroadphase::STAGECOUNT; ++k)
        for (btDbvtProxy* p = bp.m_stageRoots[k]; p; p = p->links[1]) {
            const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            // Anything else must be awake, so the steps before the move update its box and
            // keep it out of the move.
            if (walked(o)) {
                if (!o->isActive()) return;
                continue;
            }
            if (k != stage) return;
            ++statics;
        }
    if (statics == 0 || bp.m_sets[0].m_leaves - statics > 1) return;
    early.proxies.clear();
    early.proxies.reserve(static_cast<std::size_t>(statics));
    for (btDbvtProxy* p = bp.m_stageRoots[stage]; p;) {
        btDbvtProxy* next = p->links[1];
        if (!walked(static_cast<const btCollisionObject*>(p->m_clientObject))) {
            unlinkProxy(p, bp.m_stageRoots[stage]);
            linkProxy(p, bp.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
            bp.m_sets[0].remove(p->leaf);
            p->leaf = bp.m_sets[1].insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
            p->stage = btDbvtBroadphase::STAGECOUNT;
            early.proxies.push_back(p);
        }
        p = next;
    }
    early.active = true;
    early.disturbed = false;
    early.stepsLeft = btDbvtBroadphase::STAGECOUNT;
    early.stage = stage;
    // Until that step the settled tree would be empty: the balancing counts from there, and the
    // broadphase's gradual tidying, left over from an earlier level, would find nothing to tidy.
    balancedSettledLeaves = 0;
    bp.m_fixedleft = 0;
    balanceSettledTree();
}

void PhysicsWorld::Impl::unlinkProxy(btDbvtProxy* p, btDbvtProxy*& list) {
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        list = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
}

void PhysicsWorld::Impl::linkProxy(btDbvtProxy* p, btDbvtProxy*& list) {
    p->links[0] = nullptr;
    p->links[1] = list;
    if (list) list->links[0] = p;
    list = p;
}

// Before the step whose move the statics went ahead of. If that move has others to file (boxes
// made since the load), or one of the statics left or moved, the rest go back behind them into
// their stage and their tree, so the broadphase files all of them in its own order; otherwise it
// notes what the move would have.
void PhysicsWorld::Impl::beforeSettlingStep() {
    btDbvtBroadphase& bp = broadphase;
    if (!early.active || --early.stepsLeft > 0) return;
    early.active = false;
    const int next = (bp.m_stageCurrent + 1) % btDbvtBroadphase::STAGECOUNT;
    for (const btDbvtProxy* p : early.proxies) early.disturbed = early.disturbed || p->stage != btDbvtBroadphase::STAGECOUNT;
    if (!bp.m_stageRoots[next] && !early.disturbed) {
        bp.m_needcleanup = true;
        early.noteFixedLeft = true;
        return;
    }
    // The stage list is walked from its head, so the statics go after its last entry, in the
    // order they had.
    btDbvtProxy* tail = bp.m_stageRoots[next];
    while (tail && tail->links[1]) tail = tail->links[1];
    for (btDbvtProxy* p : early.proxies) {
        if (p->stage != btDbvtBroadphase::STAGECOUNT) continue;  // moved meanwhile: filed anew already
        unlinkProxy(p, bp.m_stageRoots[btDbvtBroadphase::STAGECOUNT]);
        bp.m_sets[1].remove(p->leaf);
        p->leaf = bp.m_sets[0].insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
        p->stage = early.stage;
        p->links[0] = tail;
        p->links[1] = nullptr;
        (tail ? tail->links[1] : bp.m_stageRoots[next]) = p;
        tail = p;
    }
    balancedSettledLeaves = 0;
}

void PhysicsWorld::settleStatics() { impl_->settleStatics(); }

void PhysicsWorld::Impl::step(float dt) {
    beforeStep(dt);
    beforeSettlingStep();
    // The step updates the boxes of what is awake; one put to sleep since it was placed is not.
    for (uint32_t slot : staleBoxes)
        if (bodies[slot].staleBox && !bodies[slot].body->isActive()) {
            bodies[slot].staleBox = false;
            if (bodies[slot].inWorld) world.updateSingleAabb(bodies[slot].body.get());
        }
    world.stepSimulation(dt, 0, dt);
    for (uint32_t slot : staleBoxes) bodies[slot].staleBox = false;
    staleBoxes.clear();
    if (early.noteFixedLeft) {
        broadphase.m_fixedleft = broadphase.m_sets[1].m_leaves;
        early.noteFixedLeft = false;
    }
    balanceSettledTree();
    clampFastBodies();
    touches.clear();
    gatherManifoldTouches();
    gatherSweptTriggerTouches();
    emitEvents();
}

void PhysicsWorld::step(float dt) {
    assert(dt > 0 && "step needs a positive time");
    impl_->step(dt);
}
const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }
std::size_t PhysicsWorld::walkedObjectCount() const {
    return static_cast<std::size_t>(impl_->world.getNumCollisionObjects());
}
std::size_t PhysicsWorld::objectCount() const { return impl_->members.size(); }

}  // namespace qf
