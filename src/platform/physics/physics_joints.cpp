// Ball and cone-twist joints between bodies, in the world while both bodies are enabled.
#include "platform/physics/physics_world_impl.hpp"

namespace qf {

// Builds ball and cone-twist constraints between two bodies, or between one body and the world,
// and keeps them in the simulation just while the bodies they tie are enabled. The add methods
// check the ids, express the world-space anchor in the frame of each tied body and pass the
// constraint to fileJoint, which records it in a slot, lists that slot on its bodies and calls
// syncJoint. syncJoint compares the wanted state with inWorld, so a repeated call without a change
// does nothing; it has to run after a body's enabled flag changes for the constraint to follow.
void PhysicsWorld::Impl::syncJoint(uint32_t slot) {
    JointRec& j = joints[slot];
    bool want = bodies[j.a].enabled && (j.b == kNoSlot || bodies[j.b].enabled);
    if (want == j.inWorld) return;
    // The true argument stops the two tied bodies from colliding with each other while the
    // constraint is in the world.
    if (want)
        world.addConstraint(j.constraint.get(), true);
    else
        world.removeConstraint(j.constraint.get());
    j.inWorld = want;
}

JointId PhysicsWorld::Impl::fileJoint(BodyId a, BodyId b, std::unique_ptr<btTypedConstraint> constraint) {
    JointId id = allocSlot<JointRec, JointId>(joints, freeJoints);
    JointRec& j = joints[id.slot];
    j.a = a.slot;
    j.b = b.isNone() ? kNoSlot : b.slot;
    j.constraint = std::move(constraint);
    j.inWorld = false;
    bodies[a.slot].joints.push_back(id.slot);
    if (j.b != kNoSlot) bodies[j.b].joints.push_back(id.slot);
    syncJoint(id.slot);
    return id;
}

void PhysicsWorld::Impl::removeJointSlot(uint32_t slot) {
    JointRec& j = joints[slot];
    // The world holds a bare pointer to the constraint, so it must be taken out here before the
    // reset below destroys it.
    if (j.inWorld) world.removeConstraint(j.constraint.get());
    for (uint32_t bs : {j.a, j.b})
        if (bs != kNoSlot) std::erase(bodies[bs].joints, slot);
    j.constraint.reset();
    j.inWorld = false;
    j.live = false;
    freeJoints.push_back(slot);
}

// ---- joints ----

namespace {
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
    // Bullet wants pivots in body space: for an unrotated body at (1, 2, 0), a world anchor of (1,
    // 3, 0) becomes (0, 1, 0).
    btVector3 inA = ra.getWorldTransform().inverse() * anchor;
    std::unique_ptr<btTypedConstraint> c;
    if (b.isNone()) {
        c = std::make_unique<btPoint2PointConstraint>(ra, inA);
    } else {
        btRigidBody& rb = *w.bodies[b.slot].body;
        c = std::make_unique<btPoint2PointConstraint>(ra, rb, inA, rb.getWorldTransform().inverse() * anchor);
    }
    return w.fileJoint(a, b, std::move(c));
}

JointId PhysicsWorld::addConeTwistJoint(BodyId a, BodyId b, Vec3 worldAnchor, Quat worldFrame, float swingDeg,
                                        float twistDeg) {
    checkJointBodies(*this, a, b);
    if (swingDeg < 0 || twistDeg < 0) badDef("cone twist joint", "limits must not be negative");
    Impl& w = *impl_;
    btRigidBody& ra = *w.bodies[a.slot].body;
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
    // Both swing limits get the same angle, so the cone is round; Bullet takes radians, so 45
    // degrees goes in as about 0.785.
    c->setLimit(swingDeg * kRad, swingDeg * kRad, twistDeg * kRad);
    return w.fileJoint(a, b, std::move(c));
}

void PhysicsWorld::removeJoint(JointId id) {
    assert(isLive(id));
    impl_->removeJointSlot(id.slot);
}

bool PhysicsWorld::isLive(JointId id) const {
    const auto& js = impl_->joints;
    // Slots are reused after removal, so the generation must match too, or an old id would pass
    // for the joint now in its slot.
    return id.slot < js.size() && js[id.slot].live && js[id.slot].generation == id.generation;
}

}  // namespace qf
