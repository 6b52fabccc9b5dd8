// Sleeping statics are kept off the world's per-step object walk. The world must step exactly as
// it does with all of them walked: same poses, velocities, events, query answers, bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/physics_world.hpp"

namespace qf {
namespace {

constexpr float kDt = 0.02f;

void put(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x ", bits);
    out += buf;
}
void put(std::string& out, Vec3 v) { put(out, v.x), put(out, v.y), put(out, v.z); }
void put(std::string& out, Quat q) { put(out, q.x), put(out, q.y), put(out, q.z), put(out, q.w); }

struct Played {
    std::string trace;
    // The most objects not walked in a step.
    std::size_t mostLeftOut = 0;
    std::size_t objects = 0;
    std::size_t debugLines = 0;
};

// A runway of 150 tiles with rings above it, rolled and pushed along by spheres, a stack of two
// boxes, a kinematic pusher and a walking character, with rays and overlaps along the way, rings
// switched off and on, a teleport far ahead and a tile moved after it was simulated.
Played play(bool walkOnlyWhatMoves) {
    PhysicsSettings settings;
    settings.walkOnlyWhatMoves = walkOnlyWhatMoves;
    PhysicsWorld w(settings);
    std::vector<ColliderId> tiles, rings;
    for (int k = 0; k < 150; ++k) {
        ColliderDef tile;
        tile.shape = BoxShape{{2.0f, 0.5f, 2.0f}};
        tile.position = {0, -0.5f, 4.0f * k};
        tile.userData = 1000 + k;
        tiles.push_back(w.addCollider(tile));
        if (k % 3 == 1) {
            ColliderDef ring;
            ring.shape = SphereShape{1.2f};
            ring.trigger = true;
            ring.position = {0, 1.5f, 4.0f * k};
            ring.userData = 5000 + k;
            rings.push_back(w.addCollider(ring));
        }
    }
    std::vector<BodyId> bodies;
    auto body = [&](Vec3 at, Shape shape, Vec3 velocity, bool kinematic = false) {
        BodyDef bd;
        bd.position = at;
        bd.kinematic = kinematic;
        BodyId b = w.addBody(bd);
        ColliderDef cd;
        cd.shape = shape;
        cd.body = b;
        cd.userData = 100 + bodies.size();
        w.addCollider(cd);
        if (!kinematic) w.setVelocity(b, velocity);
        bodies.push_back(b);
        return b;
    };
    body({0, 0.5f, 0}, SphereShape{0.5f}, {0, 0, 6});
    body({0.8f, 0.5f, 8}, SphereShape{0.5f}, {0, 0, 9});
    body({-0.5f, 0.5f, 20}, BoxShape{{0.5f, 0.5f, 0.5f}}, {0, 0, 3});
    body({-0.5f, 1.6f, 20}, BoxShape{{0.4f, 0.4f, 0.4f}}, {0, 0, 3});
    const BodyId pusher = body({1.2f, 0.6f, -2}, BoxShape{{0.3f, 0.5f, 0.3f}}, {}, true);
    CharacterDef cd;
    cd.position = {-1.2f, 1.2f, 2};
    const CharacterId walker = w.addCharacter(cd);

    Played run;
    std::vector<ColliderId> touching;
    for (int step = 0; step < 600; ++step) {
        w.movePosition(pusher, w.position(pusher) + Vec3{0, 0, 0.15f});
        w.move(walker, {0, -0.05f, 0.1f});
        if (step == 100)
            for (std::size_t i = 0; i < rings.size(); i += 2) w.setColliderEnabled(rings[i], false);
        if (step == 150)
            for (std::size_t i = 0; i < rings.size(); i += 2) w.setColliderEnabled(rings[i], true);
        if (step == 200) w.setPosition(bodies[1], {0, 0.6f, 420});
        if (step == 250) w.setColliderPose(tiles[140], {0, -0.5f, 4.0f * 140 + 1.0f}, Quat{});
        w.step(kDt);

        std::string& t = run.trace;
        t += "step " + std::to_string(step) + "\n";
        for (BodyId b : bodies) put(t, w.position(b)), put(t, w.rotation(b)), put(t, w.velocity(b));
        put(t, w.characterPosition(walker));
        t += w.isGrounded(walker) ? "grounded\n" : "airborne\n";
        for (const ContactEvent& e : w.events()) {
            t += std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.selfUser) + " " +
                 std::to_string(e.otherUser) + " ";
            put(t, e.point), put(t, e.normal), put(t, e.relativeVelocity);
            t += "\n";
        }
        if (step % 7 == 0) {
            for (BodyId b : bodies)
                if (auto hit = w.rayCast(w.position(b) + Vec3{0, 0.1f, 0}, {0, -1, 0}, 30))
                    t += std::to_string(hit->user) + " ", put(t, hit->distance);
            // A long ray down the runway.
            if (auto hit = w.rayCast({0, -0.2f, -10}, {0, 0, 1}, 1000, kAllLayers, true))
                t += std::to_string(hit->user) + " ", put(t, hit->distance);
            t += "\n";
        }
        if (step % 11 == 0)
            t += std::to_string(w.overlapSphere({0, 0, 4.0f * (step % 150)}, 3.0f, kAllLayers, touching)) + "\n";
        run.mostLeftOut = std::max(run.mostLeftOut, w.objectCount() - w.walkedObjectCount());
    }
    run.objects = w.objectCount();
    std::vector<DebugLine> lines;
    w.debugLines(lines, false);
    run.debugLines = lines.size();
    return run;
}

TEST(StaticWalkTest, SleepingStaticsLeftOffTheWalkChangeNothingButTheWork) {
    const Played all = play(false);
    const Played walkingMovers = play(true);
    ASSERT_EQ(walkingMovers.trace, all.trace);
    EXPECT_EQ(all.mostLeftOut, 0u);
    // All but the six movers.
    EXPECT_EQ(walkingMovers.mostLeftOut, all.objects - 6);
    EXPECT_EQ(walkingMovers.objects, all.objects);
    // The debug picture still shows every collider.
    EXPECT_EQ(walkingMovers.debugLines, all.debugLines);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// What happens to the statics of a freshly built runway before its second step, the one at which
// the broadphase files them as settled.
enum class BeforeSecondStep { Nothing, ColliderAdded, StaticRemoved, StaticMoved };

ColliderDef staticBoxAt(Vec3 at, uint64_t user) {
    ColliderDef d;
    d.shape = BoxShape{{1.0f, 0.5f, 1.0f}};
    d.position = at;
    d.userData = user;
    return d;
}

// One ball over a field of tiles and rings, as a level has its one drone: it rolls from where it
// touches two tiles, and is dropped again and again where four meet, so that the order in which
// the broadphase finds its new pairs (which follows the shape of the settled tree) shows in the
// solver's answer. Traced bit for bit.
std::string rollOverField(bool settledAtLoad, BeforeSecondStep before) {
    PhysicsWorld w;
    std::vector<ColliderId> tiles;
    for (int k = 0; k < 144; ++k) {
        const Vec3 at{2.0f * (k % 12), -0.5f, 2.0f * (k / 12)};
        tiles.push_back(w.addCollider(staticBoxAt(at, 1000 + k)));
        ColliderDef ring;
        ring.shape = SphereShape{0.6f};
        ring.trigger = true;
        ring.position = at + Vec3{0.3f * (k % 3), 1.0f, 1};
        ring.userData = 5000 + k;
        w.addCollider(ring);
    }
    BodyDef bd;
    bd.position = {0, 0.5f, 1.0f};
    const BodyId ball = w.addBody(bd);
    ColliderDef cd;
    cd.shape = SphereShape{0.5f};
    cd.body = ball;
    cd.userData = 7;
    w.addCollider(cd);
    w.setVelocity(ball, {0.4f, 0, 7});
    if (settledAtLoad) w.settleStatics();

    std::string t;
    for (int step = 0; step < 400; ++step) {
        if (step == 1) {
            if (before == BeforeSecondStep::ColliderAdded) w.addCollider(staticBoxAt({0, -0.4f, 30}, 999));
            if (before == BeforeSecondStep::StaticRemoved) w.removeCollider(tiles[40]);
            if (before == BeforeSecondStep::StaticMoved) w.setColliderPose(tiles[3], {6, -0.45f, 0}, Quat{});
        }
        if (step % 40 == 39) {
            const int corner = step / 40;
            w.setPosition(ball, {1.0f + 2.0f * (corner % 5), 0.8f, 1.0f + 2.0f * (corner % 4)});
            w.setVelocity(ball, {0.01f * corner, -2, 0.02f});
        }
        w.step(kDt);
        put(t, w.position(ball)), put(t, w.rotation(ball)), put(t, w.velocity(ball));
        for (const ContactEvent& e : w.events()) t += " " + std::to_string(e.selfUser) + ">" + std::to_string(e.otherUser);
        if (auto hit = w.rayCast(w.position(ball), {0, -1, 0.2f}, 10)) t += " ray " + std::to_string(hit->user);
        t += "\n";
    }
    return t;
}

TEST(StaticWalkTest, StaticsFiledAsSettledAtLoadStepAsIfTheStepHadFiledThem) {
    for (BeforeSecondStep before : {BeforeSecondStep::Nothing, BeforeSecondStep::ColliderAdded,
                                    BeforeSecondStep::StaticRemoved, BeforeSecondStep::StaticMoved}) {
        const std::string stepFiled = rollOverField(false, before);
        EXPECT_EQ(rollOverField(true, before), stepFiled) << "case " << static_cast<int>(before);
        EXPECT_NE(stepFiled.find("7>5"), std::string::npos) << "the ball goes through rings";
    }
}

}  // namespace
}  // namespace qf
