#pragma once
// The player's persistent progress and the values that live only while the scene runs;
// moves the persistent part to and from the preference store.
#include <cstdint>
#include <string_view>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Player : public Component {
public:
    int level = 1;  ///< counted from 1; the scene's value is the first-run value
    int highscore = 0;
    int coins = 0;
    float maxEnergy = 0;  ///< carried into PlayerData only
    float energyFillrate = 0;
    float maxSpeed = 0;
    float acceleration = 0;
    float deceleration = 0;
    bool vibration = true;  ///< haptics on; stored once the player changes it
    bool sound = true;      ///< sound on; stored once the player changes it
    int amountOfShots = 1;  ///< shots per level in the shooting mode
    bool tutorialPlayed = true;
    /// Consecutive failures since the last win or skip; never stored.
    int failCounter = 0;

    /// The highest level a stored value may give. Anything outside 1..maxLevel in the store is
    /// damage or tampering; holding it in range keeps every level sum (the catalogue's level - 1,
    /// a win's level + 1) far from overflow.
    static constexpr int maxLevel = 1'000'000;
    /// The most shots a level can give; more would make a volley that never ends.
    static constexpr int maxShots = 100;

    /// One level on, never past maxLevel.
    void advanceLevel();
    /// Credits (or with a negative amount, takes) coins, the balance held in 0..INT_MAX.
    void addCoins(long long amount);

    static void describe(Fields<Player>& f);

    // Room in the store for every key this writes, so that a level's end allocates nothing,
    // and each key's range and how it meets another running copy's saves.
    void whenLoaded() override;

    void SavePlayer();
    void LoadPlayer();
    /// The level LoadPlayer would give, read without loading or writing anything.
    int storedLevel() const;
    /// Writes the sound and haptics choices only, so a setting never saves half-played progress.
    void SaveSettings();

private:
    static constexpr std::string_view levelKey = "level";
    static constexpr std::string_view highscoreKey = "highscore";
    static constexpr std::string_view coinsKey = "coins";
    static constexpr std::string_view tutorialPlayedKey = "tutorialPlayed";
    static constexpr std::string_view amountOfShotsKey = "amountOfShots";
    // Settings came after the five progress keys; a store without them keeps the scene's values.
    static constexpr std::string_view soundKey = "sound";
    static constexpr std::string_view hapticsKey = "haptics";

    int GetIntPlayerPref(std::string_view key, int value);
    // Every value in its meaningful range, whatever the scene or the store held.
    void clampValues();

    int tut_ = 0;  // what is written under "tutorialPlayed"; nothing changes it
};

/// A plain snapshot of a player's progress.
struct PlayerData {
    int level = 1;
    int highscore = 0;
    int coins = 0;
    float maxEnergy = 0;
    float energyFillrate = 0;
    float maxSpeed = 0;
    float acceleration = 0;
    float deceleration = 0;
    bool vibration = true;
    bool tutorialPlayed = false;
    int failCounter = 0;

    PlayerData() = default;
    explicit PlayerData(const Player* player);
};

}  // namespace qf
