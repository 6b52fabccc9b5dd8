// Coins picked up by the player's body, the level's score, and the high score it feeds.
#include <climits>

#include "ending/coins_collect.hpp"
#include "ending/score_counter.hpp"
#include "ending_fixture.hpp"

namespace qf::endingtest {
namespace {

// Covers picking up coins, the score of a level and the high score taken from it. Coin contacts
// are handed straight to the collector, which hides the coin, credits the player through the game
// manager and plays a burst from a small pool. Score calls go to the counter, and finishing a
// level compares its score with the player's record. Credits and scores depend on the game
// manager's state, so the order of play, LevelFinish, PlayAgain and StartGame matters in each
// test.
constexpr std::string_view kLevel = R"(
  {"name": "Drone", "layer": "Player", "components": [
    {"type": "CoinsCollect", "fields": {"coinsLayer": ["Checkpoint"], "collectPs": "/Burst:ParticleEmitter"}}]},
  {"name": "Burst", "components": [{"type": "ParticleEmitter"}]},
  {"name": "Coins", "children": [
    {"name": "C0", "layer": "Checkpoint", "position": [0, 0, 10]}, {"name": "C1", "layer": "Checkpoint", "position": [0, 0, 20]},
    {"name": "C2", "layer": "Checkpoint", "position": [0, 0, 30]}, {"name": "C3", "layer": "Checkpoint", "position": [0, 0, 40]},
    {"name": "Stone", "layer": "Fail", "position": [0, 0, 50]}]},
  {"name": "Score", "components": [{"type": "ScoreCounter", "fields": {"scoreText": "/Score:Text",
                                                                      "extraScore": ["/Score/Extra", "/Score/Extra2"]}},
                                   {"type": "Text"}],
   "children": [{"name": "Extra", "components": [{"type": "Text"}]}, {"name": "Extra2", "components": [{"type": "Text"}]}]})";

class CoinsTest : public EndingTest {
protected:
    // Calls the trigger handler directly with a contact that names just the other object, so no
    // collider or physics step is needed and each pick-up happens at a known moment.
    void touch(std::string_view coin) {
        Contact c;
        c.otherObject = &at(coin);
        get<CoinsCollect>("/Drone").triggerEntered(c);
    }
    ScoreCounter& score() { return get<ScoreCounter>("/Score"); }
};

TEST_F(CoinsTest, EachCoinIsHiddenCreditedAndBurstsFromThePoolInTurn) {
    load(kLevel);
    play();
    CoinsCollect& collect = get<CoinsCollect>("/Drone");
    ASSERT_EQ(collect.collectPool.size(), 3u);
    ParticleEmitter* first = collect.collectPool[0].get();
    EXPECT_FALSE(first->object().activeSelf()) << "the copies wait hidden";
    // The pulse count is compared as a difference, so haptics played before the first pick-up do
    // not matter. The cast relies on the fixture installing the recording haptics.
    const auto hapticsBefore = static_cast<RecordingHaptics&>(haptics(world)).played().size();

    // Four coins against a pool of three force a wrap: the coins take bursts 0, 1, 2 and then 0
    // again.
    for (const char* c : {"/Coins/C0", "/Coins/C1", "/Coins/C2", "/Coins/C3"}) touch(c);
    for (const char* c : {"/Coins/C0", "/Coins/C1", "/Coins/C2", "/Coins/C3"}) EXPECT_FALSE(at(c).activeSelf()) << c;
    EXPECT_EQ(game().currentLevelCoins(), 4);
    EXPECT_EQ(player().coins, 4);
    EXPECT_EQ(text("/Game/Coins"), "4");
    EXPECT_EQ(static_cast<RecordingHaptics&>(haptics(world)).played().size(), hapticsBefore + 4);
    EXPECT_EQ(first->object().position(), (Vec3{0, 0, 40})) << "the fourth coin took the first burst again";
    EXPECT_TRUE(first->isPlaying());
    // The second burst still stands at the second coin, so the wrap moved the first one alone.
    EXPECT_EQ(collect.collectPool[1]->object().position(), (Vec3{0, 0, 20}));

    touch("/Coins/Stone");
    EXPECT_TRUE(at("/Coins/Stone").activeSelf()) << "another layer is no coin";
    EXPECT_EQ(player().coins, 4);
}

TEST_F(CoinsTest, ACoinCreditedOutsidePlaySavesAtOnce) {
    load(kLevel);
    play();
    // The fallback of -1 cannot be mistaken for a stored coin count, even if nothing has been
    // saved yet.
    const int saved = store.getInt("coins", -1);
    touch("/Coins/C0");
    EXPECT_EQ(store.getInt("coins", -1), saved) << "during play the finish saves";
    game().LevelFinish(true);
    EXPECT_EQ(store.getInt("coins", -1), 1);
    // The level is over and no later finish will write this coin, so the credit itself has to save
    // the new total of 2.
    touch("/Coins/C1");
    EXPECT_EQ(store.getInt("coins", -1), 2) << "a pick-up after the finish is not lost on Continue";
}

TEST_F(CoinsTest, ScoresAddAndExtraAwardsGrowWithinALevel) {
    load(kLevel);
    play();
    score().AddScore(7);
    score().ExtraScore(5, false);
    EXPECT_EQ(text("/Score/Extra"), "+5");
    // The second award grows to 5 + 5 = 10, and the grown amount is what gets credited: 7 + 5 + 10
    // = 22. Adding just the 5 would give 17.
    score().ExtraScore(5, true);
    EXPECT_EQ(text("/Score/Extra"), "+10");
    EXPECT_TRUE(at("/Score/Extra").activeSelf());
    EXPECT_FALSE(at("/Score/Extra2").activeSelf()) << "only the first display shows";
    EXPECT_EQ(score().score, 22);
    EXPECT_EQ(text("/Score"), "22");

    // A failed finish closes scoring as well. The calls after it must change neither the total nor
    // the award on display.
    game().LevelFinish(false);
    score().AddScore(100);
    score().ExtraScore(5, false);
    EXPECT_EQ(score().score, 22) << "nothing counts once the level is over";
    EXPECT_EQ(text("/Score/Extra"), "+10");

    game().PlayAgain();
    EXPECT_EQ(score().score, 0);
    EXPECT_EQ(text("/Score"), "") << "empty, not a zero";
    EXPECT_FALSE(at("/Score/Extra").activeSelf());
    // PlayAgain has cleared the score but play has not begun, so StartGame must come before the
    // next award can count.
    game().StartGame();
    score().ExtraScore(5, false);
    EXPECT_EQ(text("/Score/Extra"), "+5") << "the award starts again in a new level";
}

TEST_F(CoinsTest, ScoresWrapAsThirtyTwoBitNumbers) {
    load(kLevel);
    play();
    score().AddScore(INT_MAX);
    // Signed overflow is undefined in C++, so the counter has to wrap through unsigned arithmetic
    // to reach INT_MIN dependably.
    score().AddScore(1);
    EXPECT_EQ(score().score, INT_MIN);
    EXPECT_EQ(text("/Score"), "-2147483648");
    score().ExtraScore(INT_MAX, false);
    score().ExtraScore(INT_MAX, false);  // INT_MAX * 2 wraps to -2
    // The plus sign is put in front whatever the sign of the number, hence "+-2".
    EXPECT_EQ(text("/Score/Extra"), "+-2");
}

TEST_F(CoinsTest, TheLevelsScoreBecomesTheHighScoreWhenItBeatsIt) {
    load(kLevel);
    // The record is set before play so that the first score of 20 falls short of it and the later
    // 45 beats it.
    player().highscore = 30;
    play();
    score().AddScore(20);
    game().LevelFinish(true);
    EXPECT_EQ(player().highscore, 30);
    EXPECT_FALSE(at("/Game/NewBest").activeSelf());

    // The score restarts at 0 here, so the second level ends with 45 and not 20 + 45 = 65.
    game().PlayAgain();
    game().StartGame();
    score().AddScore(45);
    game().LevelFinish(true);
    EXPECT_EQ(player().highscore, 45);
    // Reads the store as well as the player, since a record held just in memory would be lost.
    EXPECT_EQ(store.getInt("highscore", 0), 45);
    EXPECT_EQ(text("/Game/Best"), "45");
    EXPECT_TRUE(at("/Game/NewBest").activeSelf());
}

}  // namespace
}  // namespace qf::endingtest
