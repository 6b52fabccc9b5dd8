// The player's progress in the preference store.
#include "flow_fixture.hpp"

namespace qf::flowtest {
namespace {

// Checks what the player component writes to the preference store, what it reads back, and what a
// snapshot of it holds. Each test builds a player from a fragment of scene fields, changes members
// directly, then loads, saves or copies and compares the result with the store's whole contents or
// the snapshot's members.
class PlayerTest : public FlowTest {
protected:
    Player& make(const std::string& fields) {
        library->loadSceneText(
            R"({"objects": [{"name": "P", "components": [{"type": "Player", "fields": {)" + fields + "}}]}]}",
            "player.json");
        return *world->find("/P")->component<Player>();
    }
};

TEST_F(PlayerTest, FirstLoadWritesTheScenesValuesAndLaterLoadsReadTheStore) {
    Player& p = make(R"("level": 4, "coins": 7, "highscore": 9, "amountOfShots": 0, "failCounter": 3)");
    p.tutorialPlayed = false;
    p.LoadPlayer();
    EXPECT_TRUE(p.tutorialPlayed);
    // Comparing all entries also proves that neither failCounter nor tutorialPlayed is written
    // here; the scene's 0 shots are stored as 1.
    const PreferenceStore::Entries firstRun{{"amountOfShots", 1}, {"coins", 7}, {"highscore", 9}, {"level", 4}};
    EXPECT_EQ(store.entries(), firstRun);
    EXPECT_EQ(p.amountOfShots, 1);

    store.setInt("level", 12);
    store.setInt("amountOfShots", -2);  // held to at least one shot
    // Moves the member away from the stored 12, so the check below passes only if the load reads
    // the store.
    p.level = 1;
    p.LoadPlayer();
    EXPECT_EQ(p.level, 12);
    EXPECT_EQ(p.amountOfShots, 1);
    EXPECT_EQ(p.failCounter, 3);  // never stored, never loaded
}

TEST_F(PlayerTest, SavingWritesZeroForTheTutorialAndAtLeastOneShot) {
    Player& p = make(R"("level": 2, "coins": 5, "highscore": 1, "amountOfShots": 0)");
    // Set to true so that the stored 0 cannot have come from the member.
    p.tutorialPlayed = true;
    p.failCounter = 4;
    p.SavePlayer();
    const PreferenceStore::Entries saved{
        {"amountOfShots", 1}, {"coins", 5}, {"highscore", 1}, {"level", 2}, {"tutorialPlayed", 0}};
    EXPECT_EQ(store.entries(), saved);
}

TEST_F(PlayerTest, ASnapshotCopiesTheProgressOrTakesItsDefaults) {
    const PlayerData none(nullptr);
    EXPECT_EQ((std::tuple{none.level, none.coins, none.vibration, none.tutorialPlayed, none.failCounter}),
              (std::tuple{1, 0, true, false, 0}));

    // tutorialPlayed is not among these fields, so the true expected in the copy comes from the
    // player, unlike the false of an empty snapshot.
    Player& p = make(R"("level": 6, "coins": 3, "maxSpeed": 2.5, "vibration": false, "failCounter": 2)");
    const PlayerData copy(&p);
    EXPECT_EQ(
        (std::tuple{copy.level, copy.coins, copy.maxSpeed, copy.vibration, copy.tutorialPlayed, copy.failCounter}),
        (std::tuple{6, 3, 2.5f, false, true, 2}));
}

}  // namespace
}  // namespace qf::flowtest
