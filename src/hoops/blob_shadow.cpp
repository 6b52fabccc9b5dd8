#include "hoops/blob_shadow.hpp"

#include <algorithm>

#include "platform/physics/physics_system.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void BlobShadow::describe(Fields<BlobShadow>& f) {
    f.set("target", &BlobShadow::target);
    f.set("groundLayer", &BlobShadow::groundLayer);
    f.set("direction", &BlobShadow::direction);
    f.set("maxHeight", &BlobShadow::maxHeight);
    f.set("size", &BlobShadow::size);
}

void BlobShadow::afterFrameUpdates() {
    const SceneObject* t = target.get();
    PhysicsSystem* physics = PhysicsSystem::of(world());
    // A direction that does not point down casts nothing on a ground below.
    const Vec3 along = direction.y < 0 ? normalized(direction) : Vec3{0, -1, 0};
    const auto hit =
        t && physics ? physics->raycast(t->position(), along, maxHeight, groundLayer, false) : std::nullopt;
    if (!hit) {
        object().setLocalScale({0, 0, 0});
        return;
    }
    // Just above the ground, so it never flickers into it; half size at the highest.
    object().setPosition(hit->point + Vec3{0, 0.03f, 0});
    const float s = size * (1 - 0.5f * std::clamp(hit->distance / maxHeight, 0.0f, 1.0f));
    object().setLocalScale({s, s, s});
}

}  // namespace qf
