/*
 * Moves progress and settings between the component's fields and the world's preference store.
 * Loading seeds missing progress keys from the current fields, but leaves missing sound and
 * haptics keys absent. Saving is split the same way, so progress and settings are written by
 * separate calls.
 */
#include "flow/player.hpp"

#include <algorithm>

#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {

void Player::describe(Fields<Player>& f) {
    f.set("level", &Player::level);
    f.set("highscore", &Player::highscore);
    f.set("coins", &Player::coins);
    f.set("maxEnergy", &Player::maxEnergy);
    f.set("energyFillrate", &Player::energyFillrate);
    f.set("maxSpeed", &Player::maxSpeed);
    f.set("acceleration", &Player::acceleration);
    f.set("deceleration", &Player::deceleration);
    f.set("vibration", &Player::vibration);
    f.set("sound", &Player::sound);
    f.set("amountOfShots", &Player::amountOfShots);
    f.state("tut", &Player::tut_);
    f.set("tutorialPlayed", &Player::tutorialPlayed);
    f.set("failCounter", &Player::failCounter);
    f.operation("SavePlayer", &Player::SavePlayer);
    f.operation("LoadPlayer", &Player::LoadPlayer);
}

void Player::whenLoaded() {
    // A world that only checks a scene has no store.
    if (!world().hasStore()) return;
    PreferenceStore& store = world().store();
    for (std::string_view key : {levelKey, highscoreKey, coinsKey, tutorialPlayedKey, amountOfShotsKey, soundKey, hapticsKey})
        store.reserveKey(key);
}

void Player::SavePlayer() {
    PreferenceStore& store = world().store();
    store.setInt(levelKey, level);
    store.setInt(highscoreKey, highscore);
    store.setInt(coinsKey, coins);
    store.setInt(tutorialPlayedKey, tut_);
    // The floor of 1 matches the one LoadPlayer puts on its first-run value, so a scene value of 0
    // is stored as 1.
    store.setInt(amountOfShotsKey, std::max(1, amountOfShots));
}

void Player::LoadPlayer() {
    tutorialPlayed = true;
    // A stored 0 loads as 1 and a stored 2,000,000 as 1,000,000. The clamp changes the field
    // alone; the store keeps its number until SavePlayer writes the level back.
    level = std::clamp(GetIntPlayerPref(levelKey, level), 1, maxLevel);
    coins = GetIntPlayerPref(coinsKey, coins);
    highscore = GetIntPlayerPref(highscoreKey, highscore);
    amountOfShots = GetIntPlayerPref(amountOfShotsKey, std::max(1, amountOfShots));
    // Read without writing a first-run value: the store only learns a choice the player made.
    const PreferenceStore& store = world().store();
    // Any nonzero number counts as on; without the key the field keeps the value it already has.
    if (store.hasKey(soundKey)) sound = store.getInt(soundKey) != 0;
    if (store.hasKey(hapticsKey)) vibration = store.getInt(hapticsKey) != 0;
}

// Both keys are written even if one choice changed, so from then on LoadPlayer takes both from the
// store instead of the scene.
void Player::SaveSettings() {
    PreferenceStore& store = world().store();
    store.setInt(soundKey, sound ? 1 : 0);
    store.setInt(hapticsKey, vibration ? 1 : 0);
}

// If "coins" is missing and value is 0, this stores 0 and returns it; should a later scene start
// with 50, the stored 0 still wins.
int Player::GetIntPlayerPref(std::string_view key, int value) {
    PreferenceStore& store = world().store();
    // The first-run value goes into the store, so later runs read what this one started with.
    if (!store.hasKey(key)) store.setInt(key, value);
    return store.getInt(key);
}

// Copies the values, so later changes to the player do not reach the snapshot. A null player
// leaves the member defaults in place, with level 1 and tutorialPlayed false.
PlayerData::PlayerData(const Player* player) {
    if (!player) return;
    failCounter = player->failCounter;
    vibration = player->vibration;
    coins = player->coins;
    highscore = player->highscore;
    level = player->level;
    maxSpeed = player->maxSpeed;
    maxEnergy = player->maxEnergy;
    energyFillrate = player->energyFillrate;
    acceleration = player->acceleration;
    deceleration = player->deceleration;
    tutorialPlayed = player->tutorialPlayed;
}

}  // namespace qf
