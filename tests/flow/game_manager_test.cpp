// The level flow on the real base interface: pages, start, finish, saves, reports, buttons.
#include "flow_fixture.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/temp_folder.hpp"
#include "flow/change_scene.hpp"
#include "platform/backend/file_storage.hpp"

namespace qf::flowtest {
namespace {

using Kind = AnalyticsEvent::Kind;

// Which pages and overlays are up, in one comparable value.
struct Pages {
    // The order of these fields matters, because pages() and the expected values fill them by
    // position. All are bool, so two swapped entries would still compile and only compare wrongly.
    bool mainMenu, progress, win, gameOver, tap, skip, title;
    friend bool operator==(const Pages&, const Pages&) = default;
};
// GoogleTest prints a value through this operator when a comparison fails, so the message names
// each page instead of showing raw bytes.
std::ostream& operator<<(std::ostream& os, const Pages& p) {
    return os << "menu " << p.mainMenu << " progress " << p.progress << " win " << p.win << " gameOver " << p.gameOver
              << " tap " << p.tap << " skip " << p.skip << " title " << p.title;
}

class GameManagerTest : public FlowTest {
protected:
    // Each entry is looked up by path in the same order as the fields of Pages. A new field needs
    // its path at the same position here and in every expected literal below.
    Pages pages() {
        return {shown("Canvas/MainMenu"),      shown("Canvas/ProgressCanvas"),
                shown("Canvas/WinPage"),       shown("Canvas/GameOverPage"),
                shown("Canvas/TapToPlay"),     shown("Canvas/GameOverPage/SkipLevelButton"),
                shown("Canvas/MainMenu/Title")};
    }
    // Plays one level from the main menu to its end and lets one frame run, so the result page can
    // be checked. A failed ASSERT here leaves only this helper, not the calling test, which then
    // goes on with its own checks.
    void playAndFinish(bool win) {
        startLevel();
        ASSERT_EQ(game().pageState(), PageState::Play);
        game().LevelFinish(win);
        frame();
    }
};

TEST_F(GameManagerTest, FirstRunOpensOnTheMainMenuAndStoresTheFirstRunValues) {
    start();
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_TRUE(game().gameOver);
    // In field order this means that the main menu, the tap overlay and the title are up and the
    // other four are down.
    EXPECT_EQ(pages(), (Pages{true, false, false, false, true, false, true}));
    EXPECT_TRUE(shown("Canvas/MenuUI"));
    EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level 1");
    EXPECT_EQ(text("Canvas/MenuUI/CoinCounter/CoinsText"), "0");
    EXPECT_EQ(text("Canvas/MenuUI/HighScore/HighScoreText"), "0");
    EXPECT_EQ(world->time().targetFrameRate, 60);
    // The catalogue built the first level's street and content.
    EXPECT_NE(world->find("/Street"), nullptr);
    EXPECT_NE(world->find("/Blocks"), nullptr);

    // Loading wrote the scene's values; "tutorialPlayed" waits for the first save.
    const PreferenceStore::Entries expected{{"amountOfShots", 3}, {"coins", 0}, {"highscore", 0}, {"level", 1}};
    // The whole map is compared, so an additional key written while loading fails the test just as
    // a wrong value does.
    EXPECT_EQ(store.entries(), expected);
    EXPECT_TRUE(analyticsEvents().empty());
}

TEST_F(GameManagerTest, HoldingOnTheStartAreaStartsUnlessSomethingLiesOverIt) {
    struct Case {
        const char* where;
        // The path starts at the scene root, unlike those given to shown() and text().
        const char* path;  // an element to hold on, or null for the open area
        bool starts;
    };
    const Case cases[] = {
        {"open area", nullptr, true},
        {"the hint text, which takes no pointer", "/Base/Canvas/TapToPlay/Hint", true},
        {"the settings button", "/Base/Canvas/MenuUI/SettingsButton", false},
        {"the coin counter", "/Base/Canvas/MenuUI/CoinCounter", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The store is emptied before each restart, so every case opens on the first run's values
        // and not on what the case before it saved.
        store.deleteAll();
        restart();
        const Vec2 at = c.path ? centreOf(c.path) : openArea;
        press(at);
        frames(2);  // still held
        EXPECT_EQ(game().pageState(), c.starts ? PageState::Play : PageState::MainMenu);
        EXPECT_EQ(game().gameOver, !c.starts);
        EXPECT_EQ(shown("Canvas/TapToPlay"), !c.starts);
        EXPECT_EQ(shown("Canvas/ProgressCanvas"), c.starts);
        // A start reports exactly one event. A hold that is blocked by a button or the coin
        // counter must report none.
        EXPECT_EQ(analyticsEvents().size(), c.starts ? 1u : 0u);
        // The finger has to be lifted before the next case, since one that is still down starts
        // the level as soon as the menu appears.
        lift();
    }
}

TEST_F(GameManagerTest, AFingerAlreadyDownStartsTheLevelWhenTheMenuAppears) {
    start();
    playAndFinish(false);
    // Held before the main menu comes back; no new press is needed.
    press(openArea);
    // The press came while the game over page was up, so the start in the next frame can only come
    // from the finger still being down.
    game().PlayAgain();
    frame();
    EXPECT_EQ(game().pageState(), PageState::Play);
}

TEST_F(GameManagerTest, AWonLevelAdvancesSavesReportsAndShowsTheWinPage) {
    start();
    // The counters are created after start() and before the level is played, so they count just
    // the raises of this level's end.
    RaiseCounter ends((*world).events<GameManagerEvents>().OnLevelEnd),
        wins((*world).events<GameManagerEvents>().OnLevelWin), fails((*world).events<GameManagerEvents>().OnLevelFail);
    playAndFinish(true);

    EXPECT_EQ(game().pageState(), PageState::LevelWin);
    // Only the win page is up; the progress display goes away, whereas a failed level keeps it.
    EXPECT_EQ(pages(), (Pages{false, false, true, false, false, false, false}));
    EXPECT_EQ(player().level, 2);
    EXPECT_EQ(store.getInt("level"), 2);
    // The key is checked apart from its value, because a stored 0 could otherwise pass for a key
    // that was never written.
    EXPECT_TRUE(store.hasKey("tutorialPlayed"));
    EXPECT_EQ(store.getInt("tutorialPlayed"), 0);
    ASSERT_EQ(analyticsEvents().size(), 2u);
    EXPECT_EQ(analyticsEvents()[0].kind, Kind::LevelStart);
    EXPECT_EQ(analyticsEvents()[0].level, "1");
    EXPECT_EQ(analyticsEvents()[1].kind, Kind::LevelEnd);
    EXPECT_TRUE(analyticsEvents()[1].completed);
    EXPECT_EQ(analyticsEvents()[1].score, 1.0f);
    EXPECT_EQ(analyticsEvents()[1].level, "1");  // the level just played
    EXPECT_EQ(hapticsPlayed(), std::vector<HapticPattern>{HapticPattern::Success});

    // A failure after the win, in the same level, changes nothing.
    game().LevelFinish(false);
    // The page is LevelWin by now and no longer Play, so neither a second win nor a late failure
    // may count. Otherwise the level would advance to 3 and the events would be reported twice.
    game().LevelFinish(true);
    EXPECT_EQ(analyticsEvents().size(), 2u);
    EXPECT_EQ(hapticsPlayed().size(), 1u);
    EXPECT_EQ(player().level, 2);
    // The order is ends, wins, fails. The extra brackets keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ((std::vector{ends.count, wins.count, fails.count}), (std::vector{1, 1, 0}));

    // Back on the main menu the advanced level is shown and prepared.
    tap("/Base/Canvas/WinPage/ReplayButton");
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level 2");
}

// LevelFinish must act only while the page is Play. On the main menu both outcomes leave the page,
// the level, the analytics and the haptics untouched.
TEST_F(GameManagerTest, FinishesOutsidePlayAreIgnored) {
    start();
    game().LevelFinish(true);
    game().LevelFinish(false);
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_EQ(player().level, 1);
    EXPECT_TRUE(analyticsEvents().empty());
    EXPECT_TRUE(hapticsPlayed().empty());
}

TEST_F(GameManagerTest, TheSecondFailureInARowShowsTheSkipButtonWhichSkipsTheLevel) {
    start();
    playAndFinish(false);
    // The progress display stays up together with the game over page, and the skip button is still
    // hidden after a single failure.
    EXPECT_EQ(pages(), (Pages{false, true, false, true, false, false, false}));
    EXPECT_EQ(player().failCounter, 1);
    EXPECT_EQ(hapticsPlayed(), std::vector<HapticPattern>{HapticPattern::Failure});
    EXPECT_FALSE(analyticsEvents().back().completed);

    tap("/Base/Canvas/GameOverPage/RetryButton");
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_FALSE(shown("Canvas/GameOverPage/SkipLevelButton"));
    // Going back through the retry button must keep failCounter, or this second failure would
    // count as the first and the button would never appear.
    playAndFinish(false);
    EXPECT_EQ(player().failCounter, 2);
    EXPECT_TRUE(shown("Canvas/GameOverPage/SkipLevelButton"));
    EXPECT_EQ(player().level, 1);  // failing never advances

    tap("/Base/Canvas/GameOverPage/SkipLevelButton");
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_EQ(player().level, 2);
    // A skip also clears the count of failures, so the next level needs two failures of its own
    // before the button shows again.
    EXPECT_EQ(player().failCounter, 0);
    EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level 2");
    EXPECT_EQ(store.getInt("level"), 2);  // saved at once, so closing the game keeps the skip
}

// Each operation is called by its name, and the test counts how often it raises OnPrepareLevel.
// The counts differ on purpose of the check: PrepareLevel raises it twice, so handlers of that
// event must bear being called again within one action.
TEST_F(GameManagerTest, PreparationsPerButtonAction) {
    struct Case {
        const char* operation;
        int preparations;
        PageState page;
    };
    const Case cases[] = {
        {"PlayAgain", 1, PageState::MainMenu},
        {"PrepareLevel", 2, PageState::MainMenu},
        {"Prepare", 1, PageState::GameOver},  // no page change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        restart();
        playAndFinish(false);
        // The counter is attached only now, because starting the game prepares a level too and
        // that raise must not be counted.
        RaiseCounter prepared((*world).events<GameManagerEvents>().OnPrepareLevel);
        ASSERT_TRUE(invokeOperation(game(), c.operation));
        EXPECT_EQ(prepared.count, c.preparations);
        EXPECT_EQ(game().pageState(), c.page);
        EXPECT_TRUE(game().gameOver);
    }
}

TEST_F(GameManagerTest, NextLevelPlaysTheTransitionThenAlternatesTheTwoScenes) {
    start();
    playAndFinish(true);
    // The handle is taken before the change of scene, so that it can show later that the old
    // manager went away with its scene.
    const Handle<GameManager> first = (*world).instance<GameManager>();
    tap("/Base/Canvas/WinPage/ContinueButton");
    // The curtain closes first; the scene stays until the clip's end calls back.
    EXPECT_EQ(world->activeSceneIndex(), 0);
    EXPECT_TRUE(first.isLive());
    // Forty frames are enough for the curtain's clip to end, call back and load the other scene.
    frames(40);
    ASSERT_EQ(world->activeSceneIndex(), 1);
    EXPECT_FALSE(first.isLive());
    EXPECT_TRUE(((*world).instance<GameManager>() != nullptr));
    EXPECT_EQ(world->sceneName(), "flow_b");
    EXPECT_EQ(game().pageState(), PageState::MainMenu);
    EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level 2");

    // With only two scenes in the rotation, the one after index 1 is index 0 again.
    game().NextLevel();
    frames(40);
    EXPECT_EQ(world->activeSceneIndex(), 0);
    EXPECT_EQ(world->sceneName(), "flow_a");
}

// The scene changes only when the curtain's clip calls back. With no animation there is no call,
// and 90 frames, more than twice the 40 that suffice above, leave the scene at index 0.
TEST_F(GameManagerTest, WithoutTheCurtainsCallBackTheSceneStays) {
    start();
    (*world).instance<ChangeScene>()->anim = nullptr;
    game().NextLevel();
    frames(90);
    EXPECT_EQ(world->activeSceneIndex(), 0);
}

TEST_F(GameManagerTest, ASecondRunStartsFromTheSavedProgressWithTheScenesFailCounter) {
    start();
    game().OnCoinCollect(1);
    game().OnCoinCollect(1);
    // The win takes the level from 1 to 2. The two failures that follow raise failCounter to 2
    // without moving the level, so after the restart saved and unsaved values can be told apart.
    playAndFinish(true);
    game().PlayAgain();
    playAndFinish(false);
    game().PlayAgain();
    playAndFinish(false);
    ASSERT_EQ(player().failCounter, 2);

    restart();
    EXPECT_EQ(player().level, 2);
    EXPECT_EQ(player().coins, 2);
    // The level and the coins come back from the store, while this counter starts again from the
    // scene's value and the skip button is hidden with it.
    EXPECT_EQ(player().failCounter, 0);
    EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level 2");
    EXPECT_EQ(text("Canvas/MenuUI/CoinCounter/CoinsText"), "2");
    EXPECT_FALSE(shown("Canvas/GameOverPage/SkipLevelButton"));
}

// A preference file with a sound checksum may still hold any level: damage or tampering. It is
// held to the playable range, so showing, building, winning and saving it stays well defined.
TEST_F(GameManagerTest, StoredLevelsOutsideThePlayableRangeAreHeldToIt) {
    const std::pair<int32_t, int> cases[] = {
        {INT32_MIN, 1},
        {-7, 1},
        {0, 1},
        {5, 5},
        {Player::maxLevel + 1, Player::maxLevel},
        {INT32_MAX, Player::maxLevel},
    };
    testing_support::TempFolder folder("qf-levels");
    const std::filesystem::path file = folder.path() / "prefs.txt";
    FileStorage files;
    for (const auto& [stored, held] : cases) {
        SCOPED_TRACE(stored);
        // The value goes through a real file and is loaded from there, so it passes the same
        // reading and checking as a player's own preferences.
        PreferenceStore writer = PreferenceStore::openFile(files, file);
        writer.setInt("level", stored);
        ASSERT_TRUE(writer.save());
        std::string warning;
        ASSERT_TRUE(store.load(files, file, warning)) << warning;

        // The restart comes after the load, since the level is read from the store when the game
        // starts.
        restart();
        EXPECT_EQ(player().level, held);
        EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level " + std::to_string(held));
        playAndFinish(true);
        // A win at the top of the range stays there.
        const int next = std::min(held + 1, Player::maxLevel);
        // A stored 5 is won and saved as 6, a stored -7 is held to 1 and saved as 2, and the
        // highest level is saved as itself.
        EXPECT_EQ(store.getInt("level"), next);
        game().PlayAgain();
        frame();
        EXPECT_EQ(text("Canvas/MainMenu/LevelBadge/LevelText"), "Level " + std::to_string(next));
    }
}

// Whatever a sound file holds, every stored value is used and saved again within its range.
TEST_F(GameManagerTest, StoredValuesOutsideTheirRangeAreHeldToIt) {
    struct Case {
        const char* key;
        int32_t stored, held;
        // A pointer to the member lets a single loop read whichever field of Player the case is
        // about.
        int Player::*field;
    };
    const Case cases[] = {
        {"amountOfShots", INT32_MIN, 1, &Player::amountOfShots},
        {"amountOfShots", 0, 1, &Player::amountOfShots},
        {"amountOfShots", INT32_MAX, Player::maxShots, &Player::amountOfShots},
        {"coins", -5, 0, &Player::coins},
        {"coins", INT32_MAX, INT32_MAX, &Player::coins},
        {"highscore", INT32_MIN, 0, &Player::highscore},
    };
    testing_support::TempFolder folder("qf-values");
    const std::filesystem::path file = folder.path() / "prefs.txt";
    FileStorage files;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        // The writer opens the file that the earlier cases left and changes one key, so the other
        // values carry over from case to case.
        PreferenceStore writer = PreferenceStore::openFile(files, file);
        writer.setInt(c.key, c.stored);
        ASSERT_TRUE(writer.save());
        std::string warning;
        ASSERT_TRUE(store.load(files, file, warning)) << warning;

        restart();
        EXPECT_EQ(player().*c.field, c.held);
        // The store itself holds the corrected value right after the start, before the game saves
        // anything further.
        EXPECT_EQ(store.getInt(c.key), c.held);
        // No coins are collected in this level, so the win must leave all three values as they
        // were held.
        playAndFinish(true);
        ASSERT_TRUE(store.save());
        // The file is opened afresh, so this checks what was really written and not what the store
        // keeps in memory.
        EXPECT_EQ(PreferenceStore::openFile(files, file).getInt(c.key), c.held);
    }
    // A win with the balance at the top keeps it there, rather than turning it negative.
    EXPECT_EQ(store.getInt("coins"), INT32_MAX);
    game().OnCoinCollect(1);
    EXPECT_EQ(player().coins, INT32_MAX);
}

TEST_F(GameManagerTest, CoinsAndTheRunwayMultiplier) {
    struct Case {
        // The balance before the landing is 5 coins from the menu and 10 from the level, 15 in
        // all. The landing shows 10 times the multiplier and adds that less the 10 already
        // counted: for 3 it shows 30 and the balance becomes 15 + 20 = 35, and for 0 it takes the
        // 10 away and leaves 5. For 1 << 30 the product is far beyond an int, so both values stop
        // at INT32_MAX.
        int multiplier, shown, balance;
    };
    const Case cases[] = {
        {3, 30, 35},  // ten level coins shown threefold, twenty more in the balance
        {1, 10, 15},
        {0, 0, 5},
        {1 << 30, INT32_MAX, INT32_MAX},  // held at the top instead of wrapping round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        store.deleteAll();
        restart();
        game().OnCoinCollect(5);  // on the main menu: not this level's coins
        startLevel();
        for (int i = 0; i < 10; ++i) game().OnCoinCollect(1);
        EXPECT_EQ(game().currentLevelCoins(), 10);
        EXPECT_EQ(player().coins, 15);
        // The result tells whether this landing paid, which happens once per level.
        EXPECT_TRUE(game().LevelEndingCoins(c.multiplier));
        EXPECT_EQ(text("Canvas/Landing/Paid/LevelEndingCoins"), std::to_string(c.shown));
        EXPECT_EQ(text("Canvas/Landing/Paid/Multiplier"), "x" + std::to_string(c.multiplier));
        EXPECT_EQ(player().coins, c.balance);
        EXPECT_EQ(store.getInt("coins"), c.balance) << "saved at once";
        // A second landing in the same level pays nothing and leaves the screen as it is.
        EXPECT_FALSE(game().LevelEndingCoins(7));
        EXPECT_EQ(text("Canvas/Landing/Paid/LevelEndingCoins"), std::to_string(c.shown));
        EXPECT_EQ(player().coins, c.balance);
        // The counter on screen runs up to the balance over time, so it is read only after it has
        // had time to finish.
        frames(90);
        EXPECT_EQ(text("Canvas/MenuUI/CoinCounter/CoinsText"), std::to_string(c.balance));
    }
}

TEST_F(GameManagerTest, TheCounterCountsALandingUpAndLeavingThePageShowsItAll) {
    start();
    startLevel();
    // Twenty coins at a multiplier of 10 bring the balance to 200, while the display starts from
    // the 20 already shown.
    for (int i = 0; i < 20; ++i) game().OnCoinCollect(1);
    game().LevelFinish(true);
    game().LevelEndingCoins(10);
    EXPECT_EQ(player().coins, 200);
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        // The samples are taken at 0, 10, 20 and so on up to 90 frames after the landing, so
        // shown[3] is the text after 30 frames, in the middle of the count.
        shown.push_back(std::stoi(text("Canvas/MenuUI/CoinCounter/CoinsText")));
        frames(10);
    }
    EXPECT_EQ(shown.front(), 20) << "from the balance before the landing";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown[3], 20);
    EXPECT_LT(shown[3], 200) << "counted, not jumped";
    EXPECT_EQ(shown.back(), 200) << "within the count time";

    // Leaving the page in the middle of a count shows the whole balance at once.
    game().PlayAgain();
    frame();
    startLevel();
    for (int i = 0; i < 10; ++i) game().OnCoinCollect(1);
    game().LevelFinish(true);
    game().LevelEndingCoins(5);
    frames(5);
    // The balance is 200 + 10 * 5 = 250 by now, and five frames are too few for the display to
    // reach it.
    EXPECT_LT(std::stoi(text("Canvas/MenuUI/CoinCounter/CoinsText")), 250);
    game().PlayAgain();
    // No frame runs between PlayAgain and this check, so the call itself has to write the full
    // balance.
    EXPECT_EQ(text("Canvas/MenuUI/CoinCounter/CoinsText"), "250");
}

TEST_F(GameManagerTest, SoundAndHapticsSwitches) {
    start();
    // The switch turns on the volume it finds: 0.5 and above count as on and go to 0, anything
    // lower counts as off and goes to 1. The pair 0.5 and 0.49 pins down that limit.
    for (auto [before, after] : {std::pair{0.5f, 0.0f}, {0.49f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}) {
        setListenerVolume((*world), before);
        game().ChangeSound();
        EXPECT_EQ(listenerVolume((*world)), after) << before;
    }

    game().OnNoVibration();
    EXPECT_FALSE(haptics((*world)).enabled());
    EXPECT_FALSE(game().vibration());
    game().OnNoVibration();
    EXPECT_TRUE(haptics((*world)).enabled());
    // Only switching the haptics back on gives a pulse, so two presses leave exactly one entry.
    EXPECT_EQ(hapticsPlayed(), std::vector<HapticPattern>{HapticPattern::Success});
}

TEST_F(GameManagerTest, TheSettingsPanelsButtonsReachTheManager) {
    start();
    tap("/Base/Canvas/MenuUI/SettingsButton");
    frames(5);
    ASSERT_TRUE(shown("Canvas/MenuUI/Settings/HapticsButton"));
    tap("/Base/Canvas/MenuUI/Settings/HapticsButton");
    EXPECT_FALSE(haptics((*world)).enabled());
    tap("/Base/Canvas/MenuUI/Settings/SoundButton");
    EXPECT_EQ(listenerVolume((*world)), 0.0f);
    EXPECT_TRUE(shown("Canvas/MenuUI/Settings/SoundButton/SoundOffIcon"));
    EXPECT_FALSE(shown("Canvas/MenuUI/Settings/SoundButton/SoundIcon"));
    // The three clicks belong to the settings, haptics and sound buttons tapped above.
    EXPECT_EQ(find("Sounds/Click")->component<AudioSource>()->plays(), 3) << "a click for each button";
    // Starting the level closes the panel.
    startLevel();
    frames(6);
    EXPECT_FALSE(shown("Canvas/MenuUI/Settings/SoundButton"));
    // Shown again, the icons follow the volume however it was changed meanwhile.
    game().ChangeSound();
    tap("/Base/Canvas/MenuUI/SettingsButton");
    frames(5);
    EXPECT_TRUE(shown("Canvas/MenuUI/Settings/SoundButton/SoundIcon"));
    EXPECT_FALSE(shown("Canvas/MenuUI/Settings/SoundButton/SoundOffIcon"));
}

}  // namespace
}  // namespace qf::flowtest
