/*
 * Counts the current run of wins or failures from the level outcome events and derives a level's
 * health budget and top multiplier. The outcome handlers only count. SetStats reads the win run as
 * it stands when called, so an outcome heard later counts from the next call on.
 */
#include "flow/level_settings.hpp"

#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void LevelSettings::describe(Fields<LevelSettings>& f) {
    f.set("useEditorStats", &LevelSettings::useEditorStats);
    f.set("player", &LevelSettings::player);
    f.set("maxHealth", &LevelSettings::maxHealth).atLeast(0);
    f.set("multiplyProb", &LevelSettings::multiplyProb).range(0, 1);
    f.set("spawnProb", &LevelSettings::spawnProb).range(0, 1);
    f.set("maxMultiply", &LevelSettings::maxMultiply).atLeast(0);
    f.state("failCounter", &LevelSettings::failCounter_);
    f.state("winCounter", &LevelSettings::winCounter_);
    f.operation("SetStats", &LevelSettings::SetStats);
}

void LevelSettings::whenCreated() {
    world().publish(*this, InstancePolicy::NewestWins);
    useEditorStats = false;
}

void LevelSettings::whenEnabled() {
    listen<&LevelSettings::SetStats>(world().events<GameManagerEvents>().OnSetLevelStats);
    listen<&LevelSettings::Fail>(world().events<GameManagerEvents>().OnLevelFail);
    listen<&LevelSettings::Win>(world().events<GameManagerEvents>().OnLevelWin);
}

void LevelSettings::SetStats() {
    if (useEditorStats) return;
    // Without a live player the budget is that of one shot, 5.
    const int shots = player.isLive() ? player->amountOfShots : 1;
    maxHealth = 5 * shots;
    // The fifth win in a row adds 5: with 3 shots, 15 becomes 20.
    if (winCounter_ > 4) maxHealth = 5 * shots + 5;
    maxMultiply = gameRandom(world()).value() < 0.3f ? 4 : 2;
}

// One failure ends the win run, so the extra health needs five new wins.
void LevelSettings::Fail() {
    ++failCounter_;
    winCounter_ = 0;
}

void LevelSettings::Win() {
    failCounter_ = 0;
    ++winCounter_;
}

}  // namespace qf
