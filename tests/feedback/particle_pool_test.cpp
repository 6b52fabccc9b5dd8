// The hoop burst pool: bursts are played in turn from a fixed set of copies, and the first
// pool keeps serving across scene loads.
#include "feedback/particle_pool.hpp"
#include "feedback_fixture.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf::feedbacktest {
namespace {

// Registers a scene builder that makes one pool, so that loading the scene again runs it again and
// sets a newcomer against the pool already serving. The first test follows the turn order through
// the pool's copies by giving each burst its own position. The second holds the pool by handle
// through a reload, then plays a burst to show it still works.
class ParticlePoolTest : public FeedbackTest {
protected:
    // A scene holding one pool; the builder runs for every scene load.
    void SetUp() override {
        FeedbackTest::SetUp();
        SceneObject& burst = world.createTemplateRoot("Burst");
        world.addComponent<ParticleEmitter>(burst);
        burstTemplate = &burst;
        world.setSceneBuilder(
            [this](World& w, int) {
                SceneObject& o = w.createObject("Pool");
                // The pool is inactive while its component is added, so `hit` is already set when
                // it first becomes active.
                o.setActive(false);
                w.addComponent<ParticlePool>(o).hit = burstTemplate;
                o.setActive(true);
            },
            1);
    }

    Handle<SceneObject> burstTemplate;
};

TEST_F(ParticlePoolTest, TheEleventhBurstReusesTheFirstCopy) {
    world.loadScene(0);
    ParticlePool* pool = world.instance<ParticlePool>();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->hitPool.size(), 10u);
    ParticleEmitter* first = pool->hitPool[0].get();
    EXPECT_EQ(first->object().parent(), &pool->object()) << "copies live under the pool";

    // Call i puts its burst at x = i, so ten calls use copies 0 to 9 once each and the eleventh
    // comes back to copy 0.
    for (int i = 0; i < 10; ++i) pool->Hoop({static_cast<float>(i), 0, 0}, Quat::identity());
    EXPECT_EQ(first->object().position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(first->isPlaying());

    const Quat turned = Quat::fromEuler(0, 90, 0);
    pool->Hoop({5, 6, 7}, turned);
    EXPECT_EQ(first->object().position(), (Vec3{5, 6, 7}));
    EXPECT_EQ(first->object().rotation(), turned);
    EXPECT_EQ(pool->hitPool[1]->object().position(), (Vec3{1, 0, 0})) << "the second copy is next, untouched";
}

TEST_F(ParticlePoolTest, TheFirstPoolSurvivesASceneLoadAndTheNewOneGoes) {
    world.loadScene(0);
    Handle<ParticlePool> first = world.instance<ParticlePool>();
    ASSERT_TRUE(first.isLive());

    world.requestSceneLoad(0);
    frames(2);
    ASSERT_TRUE(first.isLive());
    EXPECT_EQ(world.instance<ParticlePool>(), first.get());
    int pools = 0;
    // A pool on its way out may still be listed among the roots, so those pending destruction are
    // not counted.
    for (SceneObject* root : world.roots())
        if (root->component<ParticlePool>() && !root->destroyPending()) ++pools;
    EXPECT_EQ(pools, 1) << "the reloaded scene's pool removed itself";

    first->Hoop({1, 2, 3}, Quat::identity());
    EXPECT_TRUE(first->hitPool[0]->isPlaying());
}

}  // namespace
}  // namespace qf::feedbacktest
