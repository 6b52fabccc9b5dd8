// The launch velocity flown in the physics world: a body given the utility's velocity passes
// through its target, whether the target lies level with the launch point, below it or above.
#include <gtest/gtest.h>

#include <cmath>

#include "../characters/characters_fixture.hpp"
#include "platform/physics/physics_components.hpp"
#include "shooting/quillfen_utils.hpp"
#include "shooting/register.hpp"

namespace qf {
namespace {

class BallisticFlight : public chartest::CharactersTest {
protected:
    void SetUp() override {
        CharactersTest::SetUp();
        registerShootingTypes();
        load(R"({"name": "Ball", "active": false, "layer": "Projectile", "components": [
                  {"type": "RigidBody", "fields": {"drag": 0}}, {"type": "SphereCollider", "fields": {"radius": 0.1}}]})");
        frames(1);
    }

    // The closest the body comes to `target` in four seconds of flight.
    float closestPass(Vec3 start, Vec3 velocity, Vec3 target) {
        SceneObject& ball = at("/Ball");
        ball.setPosition(start);
        ball.setActive(true);
        RigidBody& body = get<RigidBody>("/Ball");
        body.setPosition(start);
        body.setVelocity(velocity);
        float closest = length(start - target);
        for (int i = 0; i < 240; ++i) {
            frames(1);
            closest = std::min(closest, length(body.position() - target));
        }
        return closest;
    }
};

TEST_F(BallisticFlight, TheUtilitysSpeedCarriesTheBodyThroughItsTarget) {
    const struct {
        Vec3 start, target;
        float angle;
    } table[] = {
        {{0, 1, 0}, {0, 1, 12}, 45},        // level
        {{0, 1.2f, 1.4f}, {3, 0, 14}, 40},  // a cannon's muzzle to a target on the ground
        {{0, 20, 0}, {10, 0, 0}, 45},       // far below
        {{0, 1, 0}, {-6, 4, 8}, 55},        // above
        {{0, 1, 0}, {0, 7, 10}, 60},        // well above, steep
    };
    for (const auto& row : table) {
        SCOPED_TRACE(::testing::Message() << "to " << row.target.x << "," << row.target.y << "," << row.target.z);
        const std::optional<Vec3> v = QuillfenUtils::BallisticVel(world, row.start, row.target, row.angle);
        ASSERT_TRUE(v.has_value());
        // The fixed step's integration drops the body a little below the exact parabola.
        EXPECT_LT(closestPass(row.start, *v, row.target), 0.3f);
    }
}

}  // namespace
}  // namespace qf
