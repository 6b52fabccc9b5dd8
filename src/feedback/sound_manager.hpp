#pragma once
// The one place that plays the game's short sounds, most of them paired with a haptic pulse:
// shots and multiplier chimes in turn, wobbles at random (at most one per 0.1 s), button
// clicks, and the win jingle when a level is won.
#include <cstdint>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class AudioSource;

/// The world's instance (World::instance) is the first sound manager created; later ones stay
/// alive but are not published.
class SoundManager : public Component {
public:
    Handle<AudioSource> levelWin;  ///< the level-win jingle
    Handle<AudioSource> buttonClick;
    std::vector<Handle<AudioSource>> shotSounds;     ///< played in turn
    std::vector<Handle<AudioSource>> wobbleSounds;   ///< one picked at random
    std::vector<Handle<AudioSource>> multiplySound;  ///< played in turn

    static void describe(Fields<SoundManager>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void checkLoaded() const override;

    void ShootSound();
    void PlayWobbleSound();
    void MultiplySound();
    void ButtonSound();
    void LevelClear();
    void PlayFootSteps() {}
    void StopFootSteps() {}

private:
    float timer_ = 0;  // game time of the last wobble that played
    int32_t shotIndex_ = 0;
    int32_t multiplyIndex_ = 0;
};

}  // namespace qf
