// Setting a transform: what counts as a change for the objects below and the pose watchers.
#include <gtest/gtest.h>

#include <functional>

#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

// Each case builds a fresh parent, object and child, applies one setter to the middle object, and
// expects its flag and the child's to agree.
TEST(TransformTest, OnlyAValueOfOtherBitsChangesThePose) {
    struct Case {
        const char* why;
        std::function<void(SceneObject&)> set;
        bool changed;
    };
    // The "same" rows repeat the values the loop gives the object, so change both together. Minus
    // zero equals zero under ==, so only a comparison of bits tells {1, -0.0f, 2} from {1, 0, 2}.
    const Case cases[] = {
        {"the same local position", [](SceneObject& o) { o.setLocalPosition({1, 0, 2}); }, false},
        {"the same local turn", [](SceneObject& o) { o.setLocalEuler({0, 30, 0}); }, false},
        {"the same scale", [](SceneObject& o) { o.setLocalScale({2, 2, 2}); }, false},
        {"minus zero is other bits", [](SceneObject& o) { o.setLocalPosition({1, -0.0f, 2}); }, true},
        {"a new position", [](SceneObject& o) { o.setPosition(o.position() + Vec3{0, 1, 0}); }, true},
        {"a new turn", [](SceneObject& o) { o.setLocalEuler({0, 31, 0}); }, true},
        {"a new scale", [](SceneObject& o) { o.setLocalScale({2, 2, 3}); }, true},
    };
    for (const Case& c : cases) {
        World world;
        SceneObject& parent = world.createObject("Parent");
        parent.setLocalPosition({5, 1, 0});
        parent.setLocalEuler({0, 90, 0});
        SceneObject& o = world.createObject("Object", &parent);
        SceneObject& child = world.createObject("Child", &o);
        child.setLocalPosition({0, 0, 1});
        o.setLocalPosition({1, 0, 2});
        o.setLocalEuler({0, 30, 0});
        o.setLocalScale({2, 2, 2});
        const Vec3 before = child.position();
        // Clearing comes after the whole setup, so that the flags report only what c.set does.
        o.clearPoseChanged();
        child.clearPoseChanged();

        c.set(o);
        EXPECT_EQ(o.poseChanged(), c.changed) << c.why;
        EXPECT_EQ(child.poseChanged(), c.changed) << c.why;
        // Changed cases skip this check: minus zero must raise the flags, yet the child's position
        // may still compare equal.
        if (!c.changed) {
            EXPECT_TRUE(child.position() == before) << c.why;
        }
    }
}

}  // namespace
}  // namespace qf
