// The path follower's spawn: which route points become hoops, the flight path, headings.
#include <algorithm>

#include "hoops_fixture.hpp"
#include "platform/scene/services.hpp"

namespace qf::hoopstest {
namespace {

class SpawnTest : public HoopsTest {};

TEST_F(SpawnTest, SpacingFourOnARouteOfTwentyGivesThreeHoopsAndTenPathPoints) {
    buildRoute(20);
    gameRandom(world).seed(seedForSpacing(4));
    follower->Spawn();
    ASSERT_EQ(follower->hoopSpacing(), 4);

    EXPECT_EQ(counter->totalAmount, 3);
    for (int k = 0; k < 20; ++k) {
        // 0 is a multiple of every spacing but never a hoop; 16 is not below 20 - 4.
        const bool hoop = k == 4 || k == 8 || k == 12;
        EXPECT_EQ(routePoint(k).activeSelf(), hoop) << "route point " << k;
    }
    ASSERT_EQ(follower->waypoints.size(), 10u);
    for (int j = 0; j < 10; ++j) EXPECT_EQ(follower->waypoints[static_cast<std::size_t>(j)].get(), &routePoint(2 * j));
    EXPECT_EQ(follower->rotations().size(), 9u);

    // A hoop's own first material takes the second one's colour; the shared one is untouched.
    MeshRenderer& ring = *routePoint(4).component<MeshRenderer>();
    EXPECT_EQ(ring.material().getColor("_BaseColor"), rim.baseColor);
    EXPECT_EQ(face.getColor("_BaseColor"), (Color{1, 1, 1, 1}));
}

TEST_F(SpawnTest, RoutePointsFaceTheirPredecessorAndHeadingsStayLevel) {
    // Climbing route: headings ignore height, look-ats do not.
    buildRoute(12, 4, [](int k) { return static_cast<float>(k); });
    follower->Spawn();
    for (const Quat& heading : follower->rotations()) EXPECT_EQ(heading * Vec3::forward(), Vec3::forward());
    const Vec3 back = normalized(routePoint(4).position() - routePoint(5).position());
    EXPECT_NEAR(dot(routePoint(5).forward(), back), 1, 1e-5f);
    EXPECT_EQ(routePoint(0).rotation(), Quat::identity()) << "route point 0 keeps its rotation";
}

TEST_F(SpawnTest, BigDanceSceneFixesTheSpacingAndLevelsTheRoute) {
    buildRoute(24, 4, [](int k) { return 3.0f + static_cast<float>(k % 5); });
    follower->bigDanceScene = true;
    for (int run = 0; run < 3; ++run) {
        follower->Spawn();
        EXPECT_EQ(follower->hoopSpacing(), 6);
    }
    EXPECT_EQ(counter->totalAmount, 2);  // 6 and 12; 18 is not below 24 - 6
    for (int k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(routePoint(k).position().y, 3) << k;
}

TEST_F(SpawnTest, ARouteOfTwiceTheSpacingOrLessHasNoHoops) {
    buildRoute(12);
    follower->bigDanceScene = true;
    follower->Spawn();
    EXPECT_EQ(counter->totalAmount, 0);
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(routePoint(k).activeSelf()) << k;
}

TEST_F(SpawnTest, EachSpawnDrawsTheSpacingAgainAndRecountsHoops) {
    buildRoute(80);
    gameRandom(world).seed(7);
    std::vector<int> spacings;
    for (int run = 0; run < 12; ++run) {
        follower->Spawn();
        const int s = follower->hoopSpacing();
        EXPECT_GE(s, 4);
        EXPECT_LT(s, 20);
        int expected = 0;
        for (int b = s; b < 80 - s; b += s) ++expected;
        EXPECT_EQ(counter->totalAmount, expected) << "spacing " << s;
        spacings.push_back(s);
    }
    std::sort(spacings.begin(), spacings.end());
    EXPECT_GT(std::unique(spacings.begin(), spacings.end()) - spacings.begin(), 1);
}

TEST_F(SpawnTest, AFollowerOnTheLevelRouteFliesTheRouteMadeLastFromItsStart) {
    buildRoute(20);
    follower->levelRoute = true;
    follower->Prepare();
    EXPECT_EQ(follower->waypoints.size(), 10u) << "the only route is the level's";

    // The next level brings a route of its own, off to the side; the old one is still there.
    SceneObject& next = world.createObject("NextRoute");
    Waypoints& other = world.addComponent<Waypoints>(next);
    for (int k = 0; k < 12; ++k) {
        SceneObject& p = world.createObject("Q" + std::to_string(k), &next);
        p.setPosition({30, 5, 3.0f * static_cast<float>(k)});
        other.waypoints.emplace_back(&p);
    }
    follower->Prepare();
    ASSERT_EQ(follower->waypoints.size(), 6u);
    EXPECT_EQ(follower->waypoints[0].get(), other.waypoints[0].get());
    EXPECT_EQ(follower->object().position(), (Vec3{30, 5, 0})) << "placed on the new route's start";

    // Without the switch the follower keeps to its own route.
    follower->levelRoute = false;
    follower->Prepare();
    EXPECT_EQ(follower->waypoints[0].get(), &routePoint(0));
}

}  // namespace
}  // namespace qf::hoopstest
