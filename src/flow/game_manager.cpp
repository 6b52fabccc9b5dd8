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
#include "platform/scene/time.hpp"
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
    f.set("landing", &GameManager::landing);
    f.set("glidePrompt", &GameManager::glidePrompt);
    f.set("landingPaid", &GameManager::landingPaid);
    f.set("landingMultiplier", &GameManager::landingMultiplier);
    f.set("countTime", &GameManager::countTime).atLeast(0);
    f.state("gameOver", &GameManager::gameOver);
    f.state("vibration", &GameManager::vibration_);
    f.state("currentLevelCoins", &GameManager::currentLevelCoins_);
    f.state("score", &GameManager::score_);
    f.state("page", &GameManager::page_);
    f.state("losing", &GameManager::losing_);
    f.state("holdWinPage", &GameManager::holdWinPage_);
    f.state("landingPaid", &GameManager::paid_);
    f.state("landed", &GameManager::landed_);
    f.state("shownCoins", &GameManager::shownCoins_);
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
    if (SettingLabel* l = soundLabel.get()) l->Show(listenerVolume(world()) >= 0.5f);
    if (SettingLabel* l = hapticsLabel.get()) l->Show(vibration_);
}

void GameManager::showCoins(int value) {
    shownCoins_ = value;
    countRate_ = 0;
    countCarry_ = 0;
    setInt(coinsText, value);
}

void GameManager::whenCreated() {
    world().time().targetFrameRate = 60;
    world().publish(*this, InstancePolicy::NewestWins);
    Player* p = player.get();
    if (p) {
        p->LoadPlayer();
        setInt(highscore, p->highscore);
        showCoins(p->coins);
        // The stored choices win over whatever the kits kept from the scene before, so the
        // manager's view and the kits always agree and the first press of a setting flips it.
        haptics(world()).setEnabled(p->vibration);
        setListenerVolume(world(), p->sound ? 1.0f : 0.0f);
    }
    vibration_ = haptics(world()).enabled();
    showSettings();
}

// Every component present at load is enabled by now, so all hear the first preparation.
void GameManager::beforeFirstFrame() { SetPageState(PageState::MainMenu); }

// The counter counts a landing's coins up, so the player sees the balance grow; the balance
// itself was credited and saved at once.
void GameManager::everyFrame() {
    if (!(countRate_ > 0)) return;
    const Player* p = player.get();
    if (!p || shownCoins_ >= p->coins) return showCoins(p ? p->coins : shownCoins_);
    countCarry_ += countRate_ * time().deltaTime;
    const int step = static_cast<int>(countCarry_);
    countCarry_ -= static_cast<float>(step);
    shownCoins_ = p->coins - shownCoins_ <= step ? p->coins : shownCoins_ + step;
    setInt(coinsText, shownCoins_);
    if (shownCoins_ == p->coins) countRate_ = 0;
}

void GameManager::settleRewards() {
    world().events<GameManagerEvents>().OnSettleRewards.raise();
    if (const Player* p = player.get()) showCoins(p->coins);
}

void GameManager::SetPageState(PageState state) {
    // Leaving the win page: what is still on its way to the counter is paid, not lost.
    if (page_ == PageState::LevelWin && state != PageState::LevelWin) settleRewards();
    show(MainMenuCanvas, false);
    show(MenuUI, true);
    show(progressCanvas, false);
    show(LevelwinCanvas, false);
    show(GameOverCanvas, false);
    show(TapToPlay, false);
    show(NewHighScore, false);
    show(landing, false);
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
            losing_ = false;
            holdWinPage_ = false;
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
            // A held page leaves the runway in view until the landing is paid.
            if (holdWinPage_ && landing.isLive()) {
                show(landing, true);
                show(landingPaid, false);
            } else {
                holdWinPage_ = false;
                show(LevelwinCanvas, true);
            }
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
    losing_ = false;
    holdWinPage_ = false;
    paid_ = false;
    landed_ = 0;
    world().events<GameManagerEvents>().OnNextLevel.raise();
    SetPageState(PageState::Play);
    const Player* p = player.get();
    analytics(world()).levelStart(formatInt(p ? p->level : 0));
}

void GameManager::LevelFinish(bool win) {
    // A level finishes at most once; finishes outside play are ignored, and a crash that has
    // begun is a loss whatever the body passes while it plays out.
    if (gameOver || (win && losing_)) return;
    gameOver = true;
    world().events<GameManagerEvents>().OnLevelEnd.raise();

    Player* p = player.get();
    // The level just played, before a win advances it.
    const int reported = p && p->tutorialPlayed ? p->level : 0;
    analytics(world()).levelEnd(win, static_cast<float>(reported), formatInt(reported), {});

    if (win) {
        haptics(world()).play(HapticPattern::Success);
        if (p) {
            p->failCounter = 0;
            if (p->tutorialPlayed) p->advanceLevel();
            p->tutorialPlayed = true;
        }
        world().events<GameManagerEvents>().OnLevelWin.raise();
        SetPageState(PageState::LevelWin);
    } else {
        world().events<GameManagerEvents>().OnLevelFail.raise();
        haptics(world()).play(HapticPattern::Failure);
        if (p) ++p->failCounter;
        // The skip-level rule of the page switch sees the grown counter.
        SetPageState(PageState::GameOver);
    }

    // A best is a finished level's: a failed attempt neither sets nor announces one.
    if (win && p && p->highscore < score_) {
        show(NewHighScore, true);
        p->highscore = score_;
        setInt(highscore, score_);
    }
    if (p) p->SavePlayer();
}

void GameManager::OnCoinCollect(int amount) {
    // No gameOver guard: coins still count after the finish, and a later multiplier counts them too.
    currentLevelCoins_ = saturatingAdd(currentLevelCoins_, amount);
    if (Player* p = player.get()) {
        p->addCoins(amount);
        // A count under way reaches the new balance by itself.
        if (!(countRate_ > 0)) showCoins(p->coins);
        // Outside play no later finish would save this credit (diamonds on the win page, a
        // pick-up after the finish), and Continue would load the next scene without it.
        if (gameOver) p->SavePlayer();
    }
    world().events<GameManagerEvents>().OnCollectCoin.raise();
    haptics(world()).play(HapticPattern::RigidImpact);
}

bool GameManager::LevelEndingCoins(int multipl) {
    // One landing pays: a body resting across two blocks, or touching a second one later, does
    // not multiply the coins again, and the screen shows what was paid.
    if (paid_) return false;
    paid_ = true;
    landed_ = multipl;
    setInt(levelEndingCoins, saturatingMul(multipl, currentLevelCoins_));
    if (Text* t = landingMultiplier.get()) t->setText("x" + formatInt(multipl));
    ShowGlidePrompt(false);
    show(landingPaid, true);
    Player* p = player.get();
    if (!p) return true;
    const int before = shownCoins_;
    // The level's coins were credited once already, one by one.
    p->addCoins((static_cast<long long>(multipl) - 1) * currentLevelCoins_);
    p->SavePlayer();
    if (p->coins > before && countTime > 0) {
        shownCoins_ = before;
        countCarry_ = 0;
        countRate_ = static_cast<float>(p->coins - before) / countTime;
    } else {
        showCoins(p->coins);
    }
    return true;
}

void GameManager::BeginLoss() {
    if (!gameOver) losing_ = true;
}

void GameManager::HoldWinPage() {
    if (!gameOver) holdWinPage_ = true;
}

void GameManager::ShowGlidePrompt(bool shown) { show(glidePrompt, shown && holdWinPage_ && !paid_); }

void GameManager::ShowWinPage() {
    if (page_ != PageState::LevelWin || !holdWinPage_) return;
    holdWinPage_ = false;
    show(landing, false);
    show(LevelwinCanvas, true);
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
    // The next scene starts from the saved progress: pay what is still on its way first.
    if (page_ == PageState::LevelWin) settleRewards();
    if (ChangeScene* changer = world().instance<ChangeScene>()) changer->NextScene();
}

void GameManager::DEBUGlevel() {
    if (leavingScene()) return;
    if (Player* p = player.get()) {
        p->failCounter = 0;
        p->advanceLevel();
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
        haptics(world()).setEnabled(false);
    } else {
        vibration_ = true;
        haptics(world()).setEnabled(true);
        haptics(world()).play(HapticPattern::Success);
    }
    if (Player* p = player.get()) {
        p->vibration = vibration_;
        p->SaveSettings();
    }
    showSettings();
}

void GameManager::ChangeSound() {
    // Exactly 0.5 counts as loud and goes to silence.
    setListenerVolume(world(), listenerVolume(world()) < 0.5f ? 1.0f : 0.0f);
    if (Player* p = player.get()) {
        p->sound = listenerVolume(world()) >= 0.5f;
        p->SaveSettings();
    }
    showSettings();
}

}  // namespace qf
