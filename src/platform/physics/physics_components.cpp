/*
 * Connects scene components for bodies, colliders, movers and joints to the physics simulation.
 * Enabling one hands it to its world's PhysicsSystem, if there is one, and disabling removes it
 * through the stored system_ pointer. While a body's id is live, its motion is read from and
 * written to the simulation; otherwise pending velocities and the scene object's transform stand
 * in. The describe functions bind data field names to members and set their limits.
 */
#include "platform/physics/physics_components.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/contact_actions.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

// These strings are the type names written in scene data, so renaming one breaks data that uses
// it.
void registerPhysicsTypes() {
    registerType<RigidBody>("RigidBody");
    registerType<BoxCollider>("BoxCollider");
    registerType<SphereCollider>("SphereCollider");
    registerType<CapsuleCollider>("CapsuleCollider");
    registerType<CharacterMover>("CharacterMover");
    registerType<BallJoint>("BallJoint");
    registerType<ConeTwistJoint>("ConeTwistJoint");
    registerType<ContactActions>("ContactActions");
}

// ---------------------------------------------------------------------------------------------
// Rigid body.

void RigidBody::describe(Fields<RigidBody>& f) {
    f.set("mass", &RigidBody::mass).positive();
    f.set("drag", &RigidBody::drag).atLeast(0);
    f.set("angularDrag", &RigidBody::angularDrag).atLeast(0);
    f.set("friction", &RigidBody::friction).atLeast(0);
    // The data name and the member name differ here: "isKinematic" fills kinematic.
    f.set("isKinematic", &RigidBody::kinematic);
    f.set("useGravity", &RigidBody::useGravity);
    f.set("freezePositionX", &RigidBody::freezePositionX);
    f.set("freezePositionY", &RigidBody::freezePositionY);
    f.set("freezePositionZ", &RigidBody::freezePositionZ);
    f.set("freezeRotationX", &RigidBody::freezeRotationX);
    f.set("freezeRotationY", &RigidBody::freezeRotationY);
    f.set("freezeRotationZ", &RigidBody::freezeRotationZ);
    f.set("continuous", &RigidBody::continuous);
    // Bound to the getter rather than to a member, so the value read is the simulated velocity
    // while the body is live and the pending one otherwise.
    f.state("velocity", &RigidBody::velocity);
}

void RigidBody::whenEnabled() {
    if (PhysicsSystem* s = PhysicsSystem::of(world())) s->addBody(*this);
}
// Uses the stored pointer instead of looking the system up again, and does nothing when none is
// set.
void RigidBody::whenDisabled() {
    if (system_) system_->removeBody(*this);
}

// Having a system is not enough, since the id must also be live in it. The pointer is tested first
// because the second half dereferences it.
bool RigidBody::inSimulation() const { return system_ && system_->sim().isLive(id_); }

Vec3 RigidBody::velocity() const { return inSimulation() ? system_->sim().velocity(id_) : pendingVelocity_; }
// Outside the simulation the value is kept in pendingVelocity_, which velocity() reads, so a set
// followed by a get agrees in both states.
void RigidBody::setVelocity(Vec3 v) {
    if (inSimulation())
        system_->sim().setVelocity(id_, v);
    else
        pendingVelocity_ = v;
}
Vec3 RigidBody::angularVelocity() const {
    return inSimulation() ? system_->sim().angularVelocity(id_) : pendingAngular_;
}
void RigidBody::setAngularVelocity(Vec3 v) {
    if (inSimulation())
        system_->sim().setAngularVelocity(id_, v);
    else
        pendingAngular_ = v;
}
void RigidBody::addVelocityChange(Vec3 change) {
    if (inSimulation()) {
        system_->applyBodyFields(*this);  // a kinematic flag just written must count
        system_->sim().addVelocityChange(id_, change);
    } else if (!kinematic) {
        // Changes accumulate: pending {0, 1, 0} plus {2, 0, 0} gives {2, 1, 0}. A kinematic body
        // ignores them, while setVelocity stores its value regardless of that flag.
        pendingVelocity_ = pendingVelocity_ + change;
    }
}

Vec3 RigidBody::position() const { return inSimulation() ? system_->sim().position(id_) : object().position(); }
Quat RigidBody::rotation() const { return inSimulation() ? system_->sim().rotation(id_) : object().rotation(); }

// The object is written first, so it already has the new pose when syncBody runs. movePosition
// differs: for a live body it passes the target to the simulation and does not write the object
// here.
void RigidBody::setPosition(Vec3 p) {
    object().setPosition(p);
    if (inSimulation()) system_->syncBody(*this);
}
void RigidBody::setRotation(Quat r) {
    object().setRotation(r);
    if (inSimulation()) system_->syncBody(*this);
}
void RigidBody::movePosition(Vec3 p) {
    if (inSimulation())
        system_->sim().movePosition(id_, p);
    else
        object().setPosition(p);
}
void RigidBody::moveBy(Vec3 offset) {
    if (inSimulation())
        system_->sim().moveBy(id_, offset);
    else
        object().setPosition(object().position() + offset);
}
void RigidBody::moveRotation(Quat r) {
    if (inSimulation())
        system_->sim().moveRotation(id_, r);
    else
        object().setRotation(r);
}

// Writing the public field alone does not notify the system; this setter also applies it at once
// to a live body. Otherwise only the member changes.
void RigidBody::setKinematic(bool value) {
    kinematic = value;
    if (inSimulation()) system_->applyBodyFields(*this);
}
void RigidBody::setUseGravity(bool value) {
    useGravity = value;
    if (inSimulation()) system_->applyBodyFields(*this);
}
void RigidBody::setMass(float value) {
    mass = value;
    if (inSimulation()) system_->applyBodyFields(*this);
}
// A body outside the simulation reports false, so false does not prove that it is being simulated.
bool RigidBody::isSleeping() const { return inSimulation() && system_->sim().isSleeping(id_); }
void RigidBody::wakeUp() {
    if (inSimulation()) system_->sim().wake(id_);
}

// ---------------------------------------------------------------------------------------------
// Colliders.

void Collider::whenEnabled() {
    if (PhysicsSystem* s = PhysicsSystem::of(world())) s->addCollider(*this);
}
void Collider::whenDisabled() {
    if (system_) system_->removeCollider(*this);
}

// A built collider answers from what was recorded for it, even if the hierarchy has changed since.
// Before that, the search starts at its own object and climbs through the parents, and the nearest
// active, enabled body wins. A disabled body on the object itself is passed over in favour of an
// enabled one on its parent.
RigidBody* Collider::attachedBody() const {
    if (system_ && built_) return builtAttached_ ? body_.get() : nullptr;
    // Not simulated yet: the body it would join.
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void BoxCollider::describe(Fields<BoxCollider>& f) {
    describeCommon(f);
    f.set("size", &BoxCollider::size).positive();
}
// size holds full edge lengths and the shape takes halves: {2, 4, 6} becomes {1, 2, 3}.
Shape BoxCollider::shape() const { return BoxShape{size * 0.5f}; }

void SphereCollider::describe(Fields<SphereCollider>& f) {
    describeCommon(f);
    f.set("radius", &SphereCollider::radius).positive();
}
Shape SphereCollider::shape() const { return SphereShape{radius}; }

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
    describeCommon(f);
    f.set("radius", &CapsuleCollider::radius).positive();
    f.set("height", &CapsuleCollider::height).atLeast(0);
    f.set("direction", &CapsuleCollider::direction);
}
Shape CapsuleCollider::shape() const { return CapsuleShape{radius, height}; }

// The simulated capsule runs along its own Y; these turn it onto the chosen object axis.
Quat CapsuleCollider::shapeTurn() const {
    switch (direction) {
        case CapsuleDirection::X:
            // Turning -90 degrees about Z carries +Y onto +X; the case below turns 90 degrees
            // about X and carries +Y onto +Z.
            return Quat::angleAxis(-90, {0, 0, 1});
        case CapsuleDirection::Z:
            return Quat::angleAxis(90, {1, 0, 0});
        case CapsuleDirection::Y:
            break;
    }
    return Quat::identity();
}
// Reorders the object's scale into the capsule's own axes, so the y entry is the scale along its
// length. For direction X, {3, 1, 2} becomes {1, 3, 2}. The swaps must match the turns in
// shapeTurn, or length and thickness would take each other's scale.
Vec3 CapsuleCollider::shapeScale(Vec3 s) const {
    switch (direction) {
        case CapsuleDirection::X:
            return {s.y, s.x, s.z};
        case CapsuleDirection::Z:
            return {s.x, s.z, s.y};
        case CapsuleDirection::Y:
            break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Character mover.

void CharacterMover::describe(Fields<CharacterMover>& f) {
    f.set("center", &CharacterMover::center);
    f.set("radius", &CharacterMover::radius).positive().atMost(kMaxMoverSize);
    f.set("height", &CharacterMover::height).positive().atMost(kMaxMoverSize);
    f.set("skinWidth", &CharacterMover::skinWidth).atLeast(0);
    f.set("stepOffset", &CharacterMover::stepOffset).atLeast(0);
    f.set("slopeLimit", &CharacterMover::slopeLimit).range(0, 90);
    f.state("velocity", &CharacterMover::velocity_);
}

// Checks rules between two fields, which the single-field limits in describe cannot express. A
// skin equal to the radius is rejected, while a step equal to the height is accepted. With height
// 0.6 and radius 0.5 the step limit is 1, not 0.6.
void CharacterMover::checkLoaded() const {
    if (skinWidth >= radius)
        throw DataError("fields.skinWidth: must be less than the radius, or the skin fills the capsule");
    // The capsule is never shorter than its two end caps.
    if (stepOffset > std::max(height, 2 * radius))
        throw DataError("fields.stepOffset: must be at most the capsule's height");
}

void CharacterMover::whenEnabled() {
    if (PhysicsSystem* s = PhysicsSystem::of(world())) s->addMover(*this);
}
void CharacterMover::whenDisabled() {
    if (system_) system_->removeMover(*this);
}

// Without a live mover the displacement is dropped and a default result returned; there is no
// fallback to the object's transform as in RigidBody::movePosition.
MoveResult CharacterMover::move(Vec3 displacement) {
    if (!system_ || !system_->sim().isLive(id_)) return {};
    return system_->moveMover(*this, displacement);
}

bool CharacterMover::isGrounded() const {
    return system_ && system_->sim().isLive(id_) && system_->sim().isGrounded(id_);
}

// ---------------------------------------------------------------------------------------------
// Joints.

void Joint::whenEnabled() {
    if (PhysicsSystem* s = PhysicsSystem::of(world())) s->addJoint(*this);
}
void Joint::whenDisabled() {
    if (system_) system_->removeJoint(*this);
}
bool Joint::isConnected() const {
    // prepare() must come before the liveness test, so that the answer reflects the state it
    // leaves behind.
    if (system_) system_->prepare();
    return system_ && system_->sim().isLive(id_);
}

void BallJoint::describe(Fields<BallJoint>& f) { describeCommon(f); }
// The unnamed frame argument keeps the signature shared with ConeTwistJoint. It is ignored because
// this joint passes on no swing or twist limits that would need an orientation.
JointId BallJoint::create(PhysicsWorld& world, BodyId own, BodyId other, Vec3 worldAnchor, Quat) {
    return world.addBallJoint(own, other, worldAnchor);
}

void ConeTwistJoint::describe(Fields<ConeTwistJoint>& f) {
    describeCommon(f);
    f.set("swing", &ConeTwistJoint::swing).range(0, 180);
    f.set("twist", &ConeTwistJoint::twist).range(0, 180);
}
// Passes swing and twist as they stand when the joint is made, together with the frame that the
// ball joint ignores.
JointId ConeTwistJoint::create(PhysicsWorld& world, BodyId own, BodyId other, Vec3 worldAnchor, Quat frame) {
    return world.addConeTwistJoint(own, other, worldAnchor, frame, swing, twist);
}

}  // namespace qf
