// The level catalogue: which entry a level number gets, the copies it makes and removes,
// and the sky and fog it leaves behind.
#include "../support/raise_event.hpp"
#include "flow_fixture.hpp"

#include <cstdint>

#include "flow/level_prefabs.hpp"
#include "flow/scriptable_level_prefabs.hpp"
#include "platform/render/render_components.hpp"

namespace qf::flowtest {
namespace {

// The entry names are appended directly to this prefix, so it has to keep its final slash.
const std::string levels = "tests/flow/data/levels/";

class LevelPrefabsTest : public FlowTest {
protected:
    // The fog mode starts as one that the test entries do not ask for, so finding Linear later
    // proves that the catalogue set it. The base class goes first because the settings are reached
    // through the world.
    void SetUp() override {
        FlowTest::SetUp();
        renderSettings((*world)).fogMode = FogMode::Exponential;
    }
    // A catalogue of the five test entries, or of the given lists.
    void load(const std::string& lists = R"("levelPrefabs": [")" + levels + R"(red_fog.json", ")" + levels +
                                         R"(no_fog_no_content.json", ")" + levels + R"(default_fog.json", ")" + levels +
                                         R"(plain_a.json", ")" + levels + R"(plain_b.json"])") {
        // The lists are pasted in as further fields after the player reference, so the argument
        // must be comma-separated JSON members without a comma at the end.
        library->loadSceneText(R"({"objects": [{"name": "Game", "components": [
            {"type": "Player", "fields": {"level": 1}},
            {"type": "LevelPrefabs", "fields": {"player": "/Game:Player", )" +
                                   lists + R"(}}]}]})",
                               "catalogue.json");
        // Both pointers belong to the current world. After dropWorld() they must not be used until
        // load() has set them again.
        catalogue = world->find("/Game")->component<LevelPrefabs>();
        who = world->find("/Game")->component<Player>();
    }
    // Prepares the level for a level number and lets the frame end, so removals are done.
    void prepareFor(int level) {
        // The level is set before the event is raised, because the handler reads it from the
        // player during the raise.
        who->level = level;
        raiseAsOwner((*world).events<GameManagerEvents>().OnPrepareLevel);
        frame();
    }
    // Looks at the root objects only and includes copies that still wait for removal, so the
    // number is settled only once the frame has ended.
    int count(std::string_view rootName) {
        int n = 0;
        for (SceneObject* r : world->roots()) n += r->name() == rootName;
        return n;
    }

    LevelPrefabs* catalogue = nullptr;
    Player* who = nullptr;
};

TEST_F(LevelPrefabsTest, LevelNumbersCycleThroughTheList) {
    struct Case {
        int level, m, entry;
    };
    // The index is the level less one, modulo the length of the list: level 12 of five entries
    // gives 11 % 5 = 1, and INT32_MAX gives 2147483646 % 5 = 1. Levels below 1 must be caught
    // before the subtraction, which would overflow for INT32_MIN.
    const Case cases[] = {
        {1, 5, 0}, {5, 5, 4},         {6, 5, 0},         {12, 5, 1},  // cyclic from level 1
        {0, 5, 0}, {-7, 5, 0},                                        // below 1: the first entry
        {3, 1, 0}, {INT32_MIN, 5, 0}, {INT32_MAX, 5, 1},              // the ends of the range, without overflow
    };
    for (const Case& c : cases) EXPECT_EQ(LevelPrefabs::entryIndex(c.level, c.m), c.entry) << c.level;
}

TEST_F(LevelPrefabsTest, EachPreparationReplacesThePlatformAndTheContent) {
    load();
    struct Case {
        int level, entry;
        const char* street;
        bool content;
    };
    // Levels 1 and 6 both land on entry 0, and 5 and 12 on entries without content. This covers
    // content being removed as well as built again.
    const Case cases[] = {
        {1, 0, "StreetA", true}, {5, 4, "StreetB", false}, {6, 0, "StreetA", true}, {12, 1, "StreetB", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        prepareFor(c.level);
        EXPECT_EQ(catalogue->entryInUse(), c.entry);
        EXPECT_EQ(count(c.street), 1);
        // Counting both names together shows that the street of the previous level has gone.
        EXPECT_EQ(count("StreetA") + count("StreetB"), 1);
        EXPECT_EQ(count("Content"), c.content ? 1 : 0);
        ASSERT_TRUE(catalogue->currentStreet.isLive());
        EXPECT_EQ(catalogue->currentStreet->name(), c.street);
    }
    // Preparing a regular entry sets this flag; a tutorial entry does not, as ListChoice checks.
    EXPECT_TRUE(who->tutorialPlayed);
}

TEST_F(LevelPrefabsTest, TwoPreparationsInOneFrameLeaveOneCopy) {
    load();
    // prepareFor() would end the frame after each raise, so the level is set and the event raised
    // twice by hand.
    who->level = 1;
    raiseAsOwner((*world).events<GameManagerEvents>().OnPrepareLevel);
    raiseAsOwner((*world).events<GameManagerEvents>().OnPrepareLevel);
    // The old copies go at the end of the frame; until then both are there.
    EXPECT_EQ(count("StreetA"), 2);
    frame();
    EXPECT_EQ(count("StreetA"), 1);
    EXPECT_EQ(count("Content"), 1);
}

TEST_F(LevelPrefabsTest, FogValuesStayWhenAnEntrySwitchesFogOff) {
    load();
    // The reference stays bound to the world's own settings, so each check below sees what the
    // latest preparation left.
    const RenderSettings& s = renderSettings((*world));
    prepareFor(1);
    EXPECT_TRUE(s.fog);
    EXPECT_EQ(s.fogMode, FogMode::Linear);
    EXPECT_EQ((Vec2{s.fogStartDistance, s.fogEndDistance}), (Vec2{10, 50}));
    EXPECT_EQ(s.fogColor, (Color{1, 0, 0, 1}));

    // The second entry only turns the fog off. The distances and the colour are still those of the
    // first entry.
    prepareFor(2);
    EXPECT_FALSE(s.fog);
    EXPECT_EQ((Vec2{s.fogStartDistance, s.fogEndDistance}), (Vec2{10, 50}));
    EXPECT_EQ(s.fogColor, (Color{1, 0, 0, 1}));

    // An entry with fog and default values: white linear fog from 200 to 2000.
    prepareFor(3);
    EXPECT_TRUE(s.fog);
    // The defaults are really written, so nothing of the earlier 10 to 50 range or the red colour
    // remains.
    EXPECT_EQ((Vec2{s.fogStartDistance, s.fogEndDistance}), (Vec2{200, 2000}));
    EXPECT_EQ(s.fogColor, Color::white());
}

TEST_F(LevelPrefabsTest, ListChoice) {
    const std::string tutorial = R"("tutorialPrefabs": [")" + levels + R"(plain_b.json"])";
    const std::string regular = R"("levelPrefabs": [")" + levels + R"(plain_a.json"])";
    const std::string video = R"("videoPrefabs": [")" + levels + R"(red_fog.json"])";

    {
        SCOPED_TRACE("no regular levels: nothing at all, even with tutorial entries");
        // The regular list decides whether anything is built at all; the other two lists cannot
        // stand in for it.
        load(tutorial + ", " + video);
        prepareFor(1);
        EXPECT_EQ(count("StreetA") + count("StreetB"), 0);
    }
    {
        SCOPED_TRACE("tutorial entries win over the regular ones and leave tutorialPlayed alone");
        // A fresh world is needed for each list, or the catalogue and the copies of the block
        // before would still be there and be counted.
        dropWorld();
        makeWorld();
        load(regular + ", " + tutorial);
        // The flag is cleared first, so that a preparation setting it would show in the check
        // after the loop.
        who->tutorialPlayed = false;
        // The tutorial list has a single entry, so every level number comes round to it.
        for (int level : {1, 2, 7}) {
            prepareFor(level);
            EXPECT_EQ(count("StreetB"), 1);
        }
        EXPECT_FALSE(who->tutorialPlayed);
    }
    {
        SCOPED_TRACE("debug takes the video entries");
        dropWorld();
        makeWorld();
        load(regular + ", " + video);
        // The flag is read when the level is prepared, so it can be set after the catalogue has
        // been loaded.
        catalogue->debug = true;
        prepareFor(1);
        // Content comes from the red fog entry, which is only in the video list here.
        EXPECT_EQ(count("Content"), 1);
    }
}

// The content is created while OnPrepareLevel is being raised. A handler that it adds at that
// moment is not called by the same raise, so the object is still active after the first
// preparation.
TEST_F(LevelPrefabsTest, ToggleInsideNewContentMissesTheRaiseThatMadeIt) {
    load();
    prepareFor(1);
    SceneObject* hidden = catalogue->currentLevel()->findChild("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->activeSelf());
}

TEST_F(LevelPrefabsTest, TheFirstLiveCatalogueIsPublished) {
    load();
    EXPECT_EQ((*world).instance<LevelPrefabs>(), catalogue);
    SceneObject& second = world->createObject("Second");
    world->addComponent<LevelPrefabs>(second);
    // A second live catalogue must not take over from the first one.
    EXPECT_EQ((*world).instance<LevelPrefabs>(), catalogue);
    // Enabling again never doubles the handler.
    const std::size_t before = (*world).events<GameManagerEvents>().OnPrepareLevel.subscriberCount();
    // Disabling has to remove the handler that enabling adds. If it stayed, the count would grow
    // by one and each preparation would build the level twice.
    catalogue->setEnabled(false);
    catalogue->setEnabled(true);
    EXPECT_EQ((*world).events<GameManagerEvents>().OnPrepareLevel.subscriberCount(), before);
}

}  // namespace
}  // namespace qf::flowtest
