/*
 * Keeps the player's progress and settings and moves them between the fields and the preference
 * store. Loading fills the fields and seeds progress keys that are still absent; saving is split,
 * with SavePlayer for progress and SaveSettings for sound and haptics. Declaring the keys and
 * storedLevel check that the world has a store, while the load and save methods need one to exist.
 */
#include "flow/player.hpp"

#include <algorithm>
#include <climits>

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
    for (std::string_view key :
         {levelKey, highscoreKey, coinsKey, tutorialPlayedKey, amountOfShotsKey, soundKey, hapticsKey})
        store.reserveKey(key);
    using Rule = PreferenceStore::KeyRule;
    // Progress only moves forward, and coins earned by either of two running copies all count.
    store.declareKey(levelKey, {Rule::Merge::Larger, 1, maxLevel});
    // The bounds of the number keys match clampValues, so change both together.
    store.declareKey(highscoreKey, {Rule::Merge::Larger, 0, INT_MAX});
    store.declareKey(coinsKey, {Rule::Merge::Add, 0, INT_MAX});
    store.declareKey(amountOfShotsKey, {Rule::Merge::Latest, 1, maxShots});
    store.declareKey(tutorialPlayedKey, {Rule::Merge::Latest, 0, 1});
    store.declareKey(soundKey, {Rule::Merge::Latest, 0, 1});
    store.declareKey(hapticsKey, {Rule::Merge::Latest, 0, 1});
}

void Player::clampValues() {
    level = std::clamp(level, 1, maxLevel);
    highscore = std::max(highscore, 0);
    coins = std::max(coins, 0);
    amountOfShots = std::clamp(amountOfShots, 1, maxShots);
}

// Capping before the addition keeps the last level in place and cannot overflow: at maxLevel the
// minimum is maxLevel - 1, and adding 1 gives maxLevel again.
void Player::advanceLevel() { level = std::min(level, maxLevel - 1) + 1; }

// The sum is made in the wider type and then clamped, so a full balance stays at INT_MAX instead
// of wrapping. A negative amount stops at zero: 30 coins and -50 leave 0.
void Player::addCoins(long long amount) {
    coins = static_cast<int>(std::clamp<long long>(static_cast<long long>(coins) + amount, 0, INT_MAX));
}

void Player::SavePlayer() {
    clampValues();
    PreferenceStore& store = world().store();
    store.setInt(levelKey, level);
    store.setInt(highscoreKey, highscore);
    store.setInt(coinsKey, coins);
    store.setInt(tutorialPlayedKey, tut_);
    store.setInt(amountOfShotsKey, amountOfShots);
}

void Player::LoadPlayer() {
    tutorialPlayed = true;
    // Clamped twice: here so that first-run values seeded into the store are in range, and again
    // after the reads because stored values replace the fields.
    clampValues();
    level = GetIntPlayerPref(levelKey, level);
    coins = GetIntPlayerPref(coinsKey, coins);
    highscore = GetIntPlayerPref(highscoreKey, highscore);
    amountOfShots = GetIntPlayerPref(amountOfShotsKey, amountOfShots);
    clampValues();
    // Read without writing a first-run value: the store only learns a choice the player made.
    const PreferenceStore& store = world().store();
    // Without a stored choice the field keeps the value it already had.
    if (store.hasKey(soundKey)) sound = store.getInt(soundKey) != 0;
    if (store.hasKey(hapticsKey)) vibration = store.getInt(hapticsKey) != 0;
}

// Writes both settings even if one changed, so from then on LoadPlayer takes both from the store.
void Player::SaveSettings() {
    PreferenceStore& store = world().store();
    store.setInt(soundKey, sound ? 1 : 0);
    store.setInt(hapticsKey, vibration ? 1 : 0);
}

// Neither seeds the store nor changes the fields, so the level catalogue can ask for the level
// while it is being created. Without a store or a saved level it uses the field, clamped like a
// stored value.
int Player::storedLevel() const {
    const bool stored = world().hasStore() && world().store().hasKey(levelKey);
    return std::clamp(stored ? world().store().getInt(levelKey) : level, 1, maxLevel);
}

int Player::GetIntPlayerPref(std::string_view key, int value) {
    PreferenceStore& store = world().store();
    // The first-run value goes into the store, so later runs read what this one started with.
    if (!store.hasKey(key)) store.setInt(key, value);
    return store.getInt(key);
}

// Takes a snapshot: later changes to the player do not reach it. A null player leaves the members
// at their initial values.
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
