/*
 * Sets up a Bullet world from the settings, takes it down again and keeps gravity consistent
 * between the stored settings, Bullet and the bodies. PhysicsWorld only forwards to its Impl,
 * which owns all state.
 */
#include "platform/physics/physics_world_impl.hpp"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace qf {

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    // These two callbacks are Bullet globals shared by every world, so each world installs the
    // same function.
    gCompoundChildShapePairCallback = &childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &childShapesMayTouch;
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(toBt(settings.gravity));
    // Bullet now refreshes only active objects' bounds while stepping; moving a sleeping static
    // needs an explicit update.
    world.setForceUpdateAllAabbs(false);
    // Zero or negative counts become 1.
    world.getSolverInfo().m_numIterations = std::max(1, settings.velocityIterations);
    queryObject.setCollisionShape(&querySphere);
    touches.reserve(256);
    previousTouches.reserve(256);
    events.reserve(512);
}

PhysicsWorld::Impl::~Impl() {
    // Joints go first, while the bodies they refer to still exist.
    for (auto& j : joints)
        if (j.live && j.inWorld) world.removeConstraint(j.constraint.get());
    for (auto& b : bodies)
        if (b.live && b.inWorld) world.removeRigidBody(b.body.get());
    for (auto& c : colliders)
        if (c.live && c.inWorld && c.object) world.removeCollisionObject(c.object.get());
}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defaulted here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    impl_->settings.gravity = gravity;
    impl_->world.setGravity(toBt(gravity));
    for (auto& b : impl_->bodies) {
        if (!b.live) continue;
        impl_->applyGravity(b);
        // A sleeping body would otherwise ignore the new gravity until something woke it.
        if (b.useGravity && !b.kinematic) b.body->activate(true);
    }
}
Vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

}  // namespace qf
