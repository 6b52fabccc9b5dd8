#include "flow/game_manager.hpp"

#include "flow/change_scene.hpp"
#include "flow/config_button.hpp"
#include "flow/player.hpp"
#include "flow/setting_label.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/numeric.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void GameManager::describe(Fields<GameManager>& f) {
    f.set("TapToPlay", &GameManager::TapToPlay);
    f.set("skipLevelButton", &GameManager::skipLevelButton);
    f.set("LevelwinCanvas", &GameManager::LevelwinCanvas);
    f.set("MainMenuCanvas", &GameManager::MainMenuCanvas);
    f.set("progressCanvas", &GameManager::progressCanvas);
    f.set("levelText", &GameManager::levelText);
    f.set("GameOverCanvas", &GameManager::GameOverCanvas);
    f.set("NewHighScore", &GameManager::NewHighScore);
    f.set("MenuUI", &GameManager::MenuUI);
    f.set("configBtn", &GameManager::configBtn);
    f.set("title", &GameManager::title);
    f.set("levelEndingCoins", &GameManager::levelEndingCoins);
    f.set("highscore", &GameManager::highscore);
    f.set("player", &GameManager::player);
    f.set("coinsText", &GameManager::coinsText);
    f.set("soundLabel", &GameManager::soundLabel);
    f.set("hapticsLabel", &GameManager::hapticsLabel);
    f.state("gameOver", &GameManager::gameOver);
    f.state("vibration", &GameManager::vibration_);
    f.state("currentLevelCoins", &GameManager::currentLevelCoins_);
    f.state("score", &GameManager::score_);
    f.state("page", &GameManager::page_);
    f.operation("StartGame", &GameManager::StartGame);
    f.operation("PlayAgain", &GameManager::PlayAgain);
    f.operation("PrepareLevel", &GameManager::PrepareLevel);
    f.operation("Prepare", &GameManager::Prepare);
    f.operation("NextLevel", &GameManager::NextLevel);
    f.operation("DEBUGlevel", &GameManager::DEBUGlevel);
    f.operation("LevelFailed", &GameManager::LevelFailed);
    f.operation("LevelFinish", &GameManager::LevelFinish);
    f.operation("OnNoVibration", &GameManager::OnNoVibration);
    f.operation("ChangeSound", &GameManager::ChangeSound);
}

namespace {

void setInt(const Handle<Text>& text, int value) {
    if (Text* t = text.get()) t->setInt(value);
}

}  // namespace

void GameManager::show(const Handle<SceneObject>& target, bool active) {
    if (SceneObject* o = target.get()) o->setActive(active);
}

bool GameManager::leavingScene() const {
    const ChangeScene* changer = world().instance<ChangeScene>();
    return changer && changer->changing();
}

void GameManager::showSettings() const {
    if (SettingLabel* l = soundLabel.get()) l->Show(listenerVolume() >= 0.5f);
    if (SettingLabel* l = hapticsLabel.get()) l->Show(vibration_);
}

void GameManager::whenCreated() {
    world().time().targetFrameRate = 60;
    world().publish(*this, InstancePolicy::NewestWins);
    Player* p = player.get();
    if (p) {
        p->LoadPlayer();
        setInt(highscore, p->highscore);
        setInt(coinsText, p->coins);
        // The stored choices win over whatever the kits kept from the scene before, so the
        // manager's view and the kits always agree and the first press of a setting flips it.
        haptics().setEnabled(p->vibration);
        setListenerVolume(p->sound ? 1.0f : 0.0f);
    }
    vibration_ = haptics().enabled();
    showSettings();
}

// Every component present at load is enabled by now, so all hear the first preparation.
void GameManager::beforeFirstFrame() { SetPageState(PageState::MainMenu); }

void GameManager::SetPageState(PageState state) {
    show(MainMenuCanvas, false);
    show(MenuUI, true);
    show(progressCanvas, false);
    show(LevelwinCanvas, false);
    show(GameOverCanvas, false);
    show(TapToPlay, false);
    show(NewHighScore, false);
    if (ConfigButton* config = configBtn.get()) config->CloseConfig();
    Player* p = player.get();
    // From the second failure in a row, not the first.
    show(skipLevelButton, p && p->failCounter > 1);

    page_ = state;
    switch (state) {
    case PageState::MainMenu:
        if (Text* caption = levelText.get()) caption->setText("Level " + formatInt(p ? p->level : 0));
        show(title, true);
        // Set before the raise, so preparation handlers already see the level as not playing.
        gameOver = true;
        show(MainMenuCanvas, true);
        world().events<GameManagerEvents>().OnPrepareLevel.raise();
        show(TapToPlay, true);
        break;
    case PageState::Play:
        show(progressCanvas, true);
        gameOver = false;
        break;
    case PageState::LevelWin:
        show(title, false);
        show(LevelwinCanvas, true);
        break;
    case PageState::GameOver:
        show(progressCanvas, true);
        show(title, false);
        show(GameOverCanvas, true);
        break;
    }
}

void GameManager::StartGame() {
    // Reset first: coins credited on the main menu do not count for this level's runway.
    currentLevelCoins_ = 0;
    world().events<GameManagerEvents>().OnNextLevel.raise();
    SetPageState(PageState::Play);
    const Player* p = player.get();
    analytics().levelStart(formatInt(p ? p->level : 0));
}

void GameManager::LevelFinish(bool win) {
    // A level finishes at most once; finishes outside play are ignored.
    if (gameOver) return;
    gameOver = true;
    world().events<GameManagerEvents>().OnLevelEnd.raise();

    Player* p = player.get();
    // The level just played, before a win advances it.
    const int reported = p && p->tutorialPlayed ? p->level : 0;
    analytics().levelEnd(win, static_cast<float>(reported), formatInt(reported), {});

    if (win) {
        haptics().play(HapticPattern::Success);
        if (p) {
            p->failCounter = 0;
            if (p->tutorialPlayed) ++p->level;
            p->tutorialPlayed = true;
        }
        world().events<GameManagerEvents>().OnLevelWin.raise();
        SetPageState(PageState::LevelWin);
    } else {
        world().events<GameManagerEvents>().OnLevelFail.raise();
        haptics().play(HapticPattern::Failure);
        if (p) ++p->failCounter;
        // The skip-level rule of the page switch sees the grown counter.
        SetPageState(PageState::GameOver);
    }

    if (p && p->highscore < score_) {
        show(NewHighScore, true);
        p->highscore = score_;
        setInt(highscore, score_);
    }
    if (p) p->SavePlayer();
}

void GameManager::OnCoinCollect(int amount) {
    // No gameOver guard: coins still count after the finish, and a later multiplier counts them too.
    currentLevelCoins_ = wrappingAdd(currentLevelCoins_, amount);
    if (Player* p = player.get()) {
        p->coins = wrappingAdd(p->coins, amount);
        setInt(coinsText, p->coins);
        // Outside play no later finish would save this credit (diamonds on the win page, a
        // pick-up after the finish), and Continue would load the next scene without it.
        if (gameOver) p->SavePlayer();
    }
    world().events<GameManagerEvents>().OnCollectCoin.raise();
    haptics().play(HapticPattern::RigidImpact);
}

void GameManager::LevelEndingCoins(int multipl) {
    setInt(levelEndingCoins, wrappingMul(multipl, currentLevelCoins_));
    Player* p = player.get();
    if (!p) return;
    // The level's coins were credited once already, one by one.
    p->coins = wrappingAdd(p->coins, wrappingMul(wrappingAdd(multipl, -1), currentLevelCoins_));
    p->SavePlayer();
    setInt(coinsText, p->coins);
}

void GameManager::PlayAgain() {
    if (leavingScene()) return;
    SetPageState(PageState::MainMenu);
}

void GameManager::PrepareLevel() {
    if (leavingScene()) return;
    world().events<GameManagerEvents>().OnPrepareLevel.raise();
    SetPageState(PageState::MainMenu);
}

void GameManager::Prepare() { world().events<GameManagerEvents>().OnPrepareLevel.raise(); }

void GameManager::NextLevel() {
    // Once: a second press while the curtain closes would start a second change.
    if (leavingScene()) return;
    if (ChangeScene* changer = world().instance<ChangeScene>()) changer->NextScene();
}

void GameManager::DEBUGlevel() {
    if (leavingScene()) return;
    if (Player* p = player.get()) {
        p->failCounter = 0;
        ++p->level;
        // Saved at once: a skipped level must not come back when the game is closed before
        // the next finish.
        p->SavePlayer();
    }
}

void GameManager::LevelFailed() {
    if (Player* p = player.get()) ++p->failCounter;
}

void GameManager::OnNoVibration() {
    if (vibration_) {
        vibration_ = false;
        haptics().setEnabled(false);
    } else {
        vibration_ = true;
        haptics().setEnabled(true);
        haptics().play(HapticPattern::Success);
    }
    if (Player* p = player.get()) {
        p->vibration = vibration_;
        p->SaveSettings();
    }
    showSettings();
}

void GameManager::ChangeSound() {
    // Exactly 0.5 counts as loud and goes to silence.
    setListenerVolume(listenerVolume() < 0.5f ? 1.0f : 0.0f);
    if (Player* p = player.get()) {
        p->sound = listenerVolume() >= 0.5f;
        p->SaveSettings();
    }
    showSettings();
}

}  // namespace qf
