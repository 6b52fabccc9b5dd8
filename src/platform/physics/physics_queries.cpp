// Ray and sphere queries, and the wire drawing of the world for the tools.
#include "platform/physics/physics_world_impl.hpp"

namespace qf {

// Answers ray and sphere questions against the collision world and turns its objects and contacts
// into line segments. Each query first refuses an empty mask or a size that is not positive, then
// refreshes the boxes of teleported bodies, since the broadphase would otherwise look for them at
// their old place. A callback then filters the candidates and keeps the result. Sphere queries
// share one query object and one sphere shape held in the Impl, resized and moved by each call, so
// two of them must not run at once on the same world.
struct PhysicsWorld::Impl::SphereQuery : btCollisionWorld::ContactResultCallback {
    const Impl* impl = nullptr;
    uint32_t mask = kAllLayers;
    std::vector<ColliderId>* out = nullptr;
    bool any = false;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A body's group is the union of its solid colliders' layers, so passing here only means
        // that some part of it may match; the touched collider is judged in addSingleResult.
        if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
        return !(any && !out);  // a yes/no question stops at the first touch
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        // The query object can arrive on either side of the pair, so the slot is looked up from
        // the other side with that side's own index.
        bool firstIsQuery = w0->getCollisionObject() == &impl->queryObject;
        uint32_t s = firstIsQuery ? impl->colliderSlotOf(w1->getCollisionObject(), i1)
                                  : impl->colliderSlotOf(w0->getCollisionObject(), i0);
        if (!impl->queryAccepts(s, mask, false)) return 0;
        any = true;
        if (out) {
            ColliderId id = impl->colliderId(s);
            // One collider can give several contact points, so an id already listed is not added
            // again.
            if (std::find(out->begin(), out->end(), id) == out->end()) out->push_back(id);
        }
        return 0;
    }
};

bool PhysicsWorld::Impl::overlapSphere(Vec3 center, float radius, uint32_t mask, std::vector<ColliderId>* out) const {
    if (out) out->clear();
    // Written as a negation so that a NaN radius is refused too. The list is already cleared by
    // then, so a refused query leaves it empty.
    if (!(radius > 0) || !(mask & layersInUse)) return false;
    const_cast<Impl*>(this)->freshenBoxes();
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
void PhysicsWorld::Impl::contactTestWithin(btCollisionObject* obj, float reach,
                                           btCollisionWorld::ContactResultCallback& cb) {
    freshenBoxes();
    struct Near : btBroadphaseAabbCallback {
        btCollisionWorld* world = nullptr;
        btCollisionObject* self = nullptr;
        btCollisionWorld::ContactResultCallback* cb = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // contactPairTest does not ask the callback's filter itself, so it is asked here.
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
    // The reach only widens the search for candidates; whether a gap is reported still depends on
    // the callback's own distance threshold.
    world.getBroadphase()->aabbTest(lo - r, hi + r, n);
}

// ---- queries ----

std::optional<RayHit> PhysicsWorld::rayCast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) const {
    Vec3 d = normalized(dir);
    if (sqrLength(d) == 0 || !(maxDistance > 0) || !(layerMask & impl_->layersInUse)) return std::nullopt;
    maxDistance = std::min(maxDistance, 1e6f);  // an endless ray still needs an end point
    Impl::RayQuery q;
    q.impl = impl_.get();
    q.mask = layerMask;
    q.hitTriggers = hitTriggers;
    btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
    impl_->freshenBoxes();
    impl_->world.rayTest(from, to, q);
    if (q.slot == kNoSlot) return std::nullopt;
    RayHit hit;
    hit.collider = impl_->colliderId(q.slot);
    hit.user = impl_->colliders[q.slot].user;
    // The fraction counts along the shortened ray, so it must be multiplied by the clamped length:
    // 0.25 of 200 is 50.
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

namespace {

// Collects the simulation library's wire drawing as our own segments.
class LineCollector final : public btIDebugDraw {
public:
    explicit LineCollector(std::vector<DebugLine>& out) : out_(out) {}
    DebugLine::Kind kind = DebugLine::Kind::Static;

    // The colour is dropped and the segment takes the kind set last, so kind must be set before
    // each object is drawn.
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out_.push_back({fromBt(from), fromBt(to), kind});
    }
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
    world.setDebugDrawer(&collector);
    // Goes through members rather than the world's list, because joinWorld takes the objects that
    // are not walked off that list.
    for (const btCollisionObject* o : impl_->members) {
        // The order of the tests matters: a static trigger should show as a trigger, and static
        // colliders are put to sleep, so testing for sleep first would hide them among the
        // sleeping bodies.
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            collector.kind = DebugLine::Kind::Trigger;
        else if (o->isStaticObject())
            collector.kind = DebugLine::Kind::Static;
        else if (!o->isActive())
            collector.kind = DebugLine::Kind::Sleeping;
        else
            collector.kind = DebugLine::Kind::Moving;
        world.debugDrawObject(o->getWorldTransform(), o->getCollisionShape(), btVector3(1, 1, 1));
    }
    // The collector lives on this stack frame, so the world must let go of it before either
    // return.
    world.setDebugDrawer(nullptr);
    if (!contacts) return;
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        for (int c = 0; c < manifold.getNumContacts(); ++c) {
            const btManifoldPoint& p = manifold.getContactPoint(c);
            if (p.getDistance() > 0) continue;
            const Vec3 at = fromBt(p.getPositionWorldOnB()), n = fromBt(p.m_normalWorldOnB);
            constexpr float r = 0.15f;
            // Each contact becomes a flat cross with arms 0.3 long in x and z, plus a line of 0.6
            // along the normal.
            out.push_back({at - Vec3{r, 0, 0}, at + Vec3{r, 0, 0}, DebugLine::Kind::Contact});
            out.push_back({at - Vec3{0, 0, r}, at + Vec3{0, 0, r}, DebugLine::Kind::Contact});
            out.push_back({at, at + n * 0.6f, DebugLine::Kind::Contact});
        }
    }
}

}  // namespace qf
