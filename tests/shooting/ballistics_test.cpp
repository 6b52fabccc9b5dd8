// The ballistics: launch velocities for known targets and the cases without one, the straight
// extrapolation, the dashed path's pattern, and the finger's movement.
#include <gmock/gmock.h>

#include <cmath>

#include "platform/input/input_state.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/world.hpp"
#include "shooting/quillfen_utils.hpp"

namespace qf {
namespace {

using U = QuillfenUtils;

TEST(Ballistics, LaunchVelocitiesForKnownTargetsAndNoneWhereThereIsNone) {
    const struct {
        Vec3 target;
        float angle;
        float gravity;
        std::optional<Vec3> velocity;
    } table[] = {
        // Level with the launch point: the familiar range formula.
        {{10, 0, 0}, 45, 9.81f, Vec3{7.0036f, 7.0036f, 0}},
        {{0, 0, -10}, 45, 9.81f, Vec3{0, 7.0036f, -7.0036f}},
        // Twice the gravity: √2 times the speed.
        {{10, 0, 0}, 45, 19.62f, Vec3{9.9045f, 9.9045f, 0}},
        // Above and below the launch point: the path passes through the target itself.
        {{10, 5, 0}, 60, 9.81f, Vec3{6.3096f, 10.9286f, 0}},
        {{10, 3, 0}, 45, 9.81f, Vec3{8.3709f, 8.3709f, 0}},
        {{10, -20, 0}, 45, 9.81f, Vec3{4.0435f, 4.0435f, 0}},
        {{14, -1.2f, 0}, 40, 9.81f, Vec3{8.6170f, 7.2305f, 0}},
        // Without a path there.
        {{10, 12, 0}, 45, 9.81f, std::nullopt},  // above the launch angle's line
        {{10, 10, 0}, 45, 9.81f, std::nullopt},  // on it: an endless speed
        {{10, 0, 0}, 0, 9.81f, std::nullopt},    // flat
        {{10, 0, 0}, 90, 9.81f, std::nullopt},   // straight up
        {{10, 0, 0}, -30, 9.81f, std::nullopt},
        {{10, 0, 0}, 120, 9.81f, std::nullopt},
        {{0, 5, 0}, 45, 9.81f, std::nullopt},  // no horizontal distance
        {{10, 0, 0}, 45, 0, std::nullopt},     // no gravity
        {{10, 0, 0}, NAN, 9.81f, std::nullopt},
    };
    for (const auto& row : table) {
        const std::optional<Vec3> v = U::ballisticVelocity(row.target, row.angle, row.gravity);
        SCOPED_TRACE(::testing::Message()
                     << "target " << row.target.x << "," << row.target.y << "," << row.target.z << " at " << row.angle);
        ASSERT_EQ(v.has_value(), row.velocity.has_value());
        if (!v) continue;
        EXPECT_NEAR(v->x, row.velocity->x, 1e-3);
        EXPECT_NEAR(v->y, row.velocity->y, 1e-3);
        EXPECT_NEAR(v->z, row.velocity->z, 1e-3);
    }
    // The two-point form measures from the start; without a physics world there is no gravity.
    const World world;
    EXPECT_FALSE(U::BallisticVel(world, {1, 1, 1}, {11, 1, 1}, 45).has_value());
}

TEST(Ballistics, TheStraightExtrapolationIgnoresGravity) {
    EXPECT_EQ(U::FutureRigidbodyPosition(2, {1, 0, 0}, {0, 5, 0}), (Vec3{2, 5, 0}));
    EXPECT_EQ(U::FutureRigidbodyPosition(0, {9, 9, 9}, {1, 2, 3}), (Vec3{1, 2, 3}));
}

TEST(Ballistics, APlotIsDashesAfterRandomGapsTheSameForTheSameSeed) {
    World world;                                          // whose generator draws the gaps
    const U::PlotSettings still{{0, 0, 0}, 0.02f, 4, 0};  // sub-step 0.005 s
    const Vec3 v{100, 0, 0};                              // 0.5 per sub-step
    std::vector<Vec3> path;
    gameRandom(world).seed(7);
    U::plotPath(still, gameRandom(world), {}, v, 3, 2, path);
    ASSERT_EQ(path.size(), 6u);
    for (int dash = 0; dash < 2; ++dash)
        for (int i = 1; i < 3; ++i) EXPECT_FLOAT_EQ(path[dash * 3 + i].x - path[dash * 3 + i - 1].x, 0.5f);
    // 40 to 79 sub-steps before the first dash, and between the dashes.
    const float firstGap = path[0].x / 0.5f - 1;
    const float secondGap = (path[3].x - path[2].x) / 0.5f - 1;
    EXPECT_THAT(firstGap, ::testing::AllOf(::testing::Ge(40), ::testing::Le(79)));
    EXPECT_THAT(secondGap, ::testing::AllOf(::testing::Ge(40), ::testing::Le(79)));

    std::vector<Vec3> again;
    gameRandom(world).seed(7);
    U::plotPath(still, gameRandom(world), {}, v, 3, 2, again);
    EXPECT_EQ(again, path);
    const std::size_t capacity = again.capacity();
    U::plotPath(still, gameRandom(world), {}, v, 3, 0, again);
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(again.capacity(), capacity) << "the storage is kept for the next plot";

    // Gravity and drag bend the path down and slow it.
    std::vector<Vec3> falling;
    U::plotPath({{0, -9.81f, 0}, 0.02f, 4, 2}, gameRandom(world), {}, v, 4, 1, falling);
    EXPECT_LT(falling[3].y, falling[0].y);
    EXPECT_LT(falling[3].x - falling[2].x, 0.5f);
}

TEST(Ballistics, TheFingerMovementOnlyWhileHeld) {
    World world;
    InputState input;
    world.setInput(&input);
    const auto frame = [&](auto&& feed) {
        input.beginFrame();
        feed();
        input.endFeed(1.0f / 60);
    };
    frame([] {});
    EXPECT_EQ(U::GetMouseInput(world), (std::array<float, 2>{0, 0}));
    frame([&] { input.touchDown({100, 100}); });
    frame([] {});
    EXPECT_EQ(U::GetMouseInput(world), (std::array<float, 2>{0, 0})) << "held still";
    frame([&] { input.touchMove({112, 95}); });
    EXPECT_EQ(U::GetMouseInput(world), (std::array<float, 2>{12, -5}));
    frame([&] { input.touchUp(); });
    EXPECT_EQ(U::GetMouseInput(world), (std::array<float, 2>{0, 0}));
}

}  // namespace
}  // namespace qf
