#pragma once
// The hub of the level flow: the interface pages, starting and finishing a level, coins,
// the player's progress counters, and the seven level events the game acts on.
#include <cstdint>
#include <span>

#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ConfigButton;
class Player;
class SettingLabel;
class Text;

enum class PageState : int32_t { MainMenu = 0, Play = 1, LevelWin = 2, GameOver = 3 };
QF_ENUM_MEMBERS(PageState, {"MainMenu", PageState::MainMenu}, {"Play", PageState::Play},
                {"LevelWin", PageState::LevelWin}, {"GameOver", PageState::GameOver});

class GameManager;

/// The level events, held by the world (World::events) so that listeners kept across scene
/// loads hear the manager of each new scene; only the manager raises them.
struct GameManagerEvents {
    OwnedEvent<GameManager> OnNextLevel;     ///< a level starts
    OwnedEvent<GameManager> OnPrepareLevel;  ///< rebuild the level and reset for a new attempt
    OwnedEvent<GameManager> OnLevelWin;
    OwnedEvent<GameManager> OnLevelEnd;  ///< won or failed
    OwnedEvent<GameManager> OnLevelFail;
    OwnedEvent<GameManager> OnSetLevelStats;  ///< subscribable, never raised
    OwnedEvent<GameManager> OnCollectCoin;
    /// The player leaves the win page: every reward still on its way is paid at once.
    OwnedEvent<GameManager> OnSettleRewards;
};

/// The world's instance (World::instance) is the manager of the current scene: the newest wins.
class GameManager : public Component {
public:
    /// The shape of every level event's handlers.
    using GameDelegate = void();

    Handle<SceneObject> TapToPlay;  ///< the tap-to-start area
    Handle<SceneObject> skipLevelButton;
    Handle<SceneObject> LevelwinCanvas;
    Handle<SceneObject> MainMenuCanvas;
    Handle<SceneObject> progressCanvas;  ///< shown while playing and on the game-over page
    Handle<Text> levelText;              ///< the main menu's level caption
    Handle<SceneObject> GameOverCanvas;
    Handle<SceneObject> NewHighScore;
    Handle<SceneObject> MenuUI;      ///< present on every page
    Handle<ConfigButton> configBtn;  ///< closed on every page switch
    Handle<SceneObject> title;
    Handle<Text> levelEndingCoins;  ///< the multiplied level coins
    // The view over the runway between a held win and its page: the glide's prompt, then the
    // landing's multiplier and coins. Optional; a scene without them shows the page at once.
    Handle<SceneObject> landing;
    Handle<SceneObject> glidePrompt;  ///< "hold to glide, let go to land", inside landing
    Handle<SceneObject> landingPaid;  ///< shown once the landing is paid, inside landing
    Handle<Text> landingMultiplier;   ///< "x" and the multiplier landed on
    float countTime = 1.2f;           ///< seconds the coin counter takes to count up a landing
    Handle<Text> highscore;
    Handle<Player> player;
    Handle<Text> coinsText;
    Handle<SettingLabel> soundLabel;    ///< optional: shows whether sound is on
    Handle<SettingLabel> hapticsLabel;  ///< optional: shows whether haptics are on
    /// True while no level is played: on the main menu and from a level's finish on.
    bool gameOver = false;

    static void describe(Fields<GameManager>& f);

    void whenCreated() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void StartGame();
    void LevelFinish(bool win);
    void OnCoinCollect(int amount);
    /// Pays the level's landing: once per level, the first landing only. False when refused.
    bool LevelEndingCoins(int multipl);
    /// A crash has begun: the level is lost once it has played out, and nothing can win it now.
    void BeginLoss();
    /// Called before a win whose reward the player still has to land: the win page waits for
    /// ShowWinPage, and the landing view shows over the runway meanwhile.
    void HoldWinPage();
    void ShowGlidePrompt(bool shown);
    void ShowWinPage();
    void SetPageState(PageState state);
    /// The level's points, as the score counter keeps them: a finish that beats the stored
    /// high score makes it the new one.
    void SetScore(int points) { score_ = points; }

    // Button actions.
    void PlayAgain();
    void PrepareLevel();
    void Prepare();
    void NextLevel();
    void DEBUGlevel();
    void LevelFailed();
    void OnNoVibration();
    void ChangeSound();

    int currentLevelCoins() const { return currentLevelCoins_; }
    /// A level is being played and can still be won.
    bool winnable() const { return !gameOver && !losing_; }
    /// The level was lost, or is being lost: nothing is picked up any more.
    bool lost() const { return losing_ || page_ == PageState::GameOver; }
    /// Whether the level's landing was paid, and the multiplier it paid.
    bool landed() const { return paid_; }
    int landedMultiplier() const { return landed_; }
    bool winPageShown() const { return page_ == PageState::LevelWin && !holdWinPage_; }
    bool vibration() const { return vibration_; }
    PageState pageState() const { return page_; }

private:
    static void show(const Handle<SceneObject>& target, bool active);
    // The curtain of a scene change is closing: page actions would be undone by the load.
    bool leavingScene() const;
    void showSettings() const;
    void showCoins(int value);
    void settleRewards();

    bool vibration_ = false;
    int currentLevelCoins_ = 0;
    int score_ = 0;  // fed by the level's score counter
    bool losing_ = false;
    bool holdWinPage_ = false;
    bool paid_ = false;
    int landed_ = 0;
    int shownCoins_ = 0;                    // the balance the counter shows; behind the real one while counting up
    float countRate_ = 0;                   // coins per second while counting up
    float countCarry_ = 0;                  // the part of a coin counted but not yet shown
    PageState page_ = PageState::MainMenu;  // the last page switched to, for dumps and tests
};

}  // namespace qf
