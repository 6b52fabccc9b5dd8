#include "feedback/sound_manager.hpp"

#include "flow/game_manager.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

void playSource(const Handle<AudioSource>& source) {
    // A source destroyed in play is skipped; the pulse paired with it has already gone out.
    if (AudioSource* s = source.get()) s->play();
}

// The next entry of a list played in turn. The counter never resets and wraps rather than
// overflowing after 2^31 plays.
void playInTurn(const std::vector<Handle<AudioSource>>& list, int32_t& index) {
    if (list.empty()) return;
    playSource(list[static_cast<uint32_t>(index) % list.size()]);
    index = static_cast<int32_t>(static_cast<uint32_t>(index) + 1u);
}

// Frame times are summed in floats, so six frames of 1/60 s can come out a hair over 0.1 s;
// a gap of that length still counts as "within 0.1 s".
constexpr double kWobbleGap = 0.1 + 1e-5;

}  // namespace

void SoundManager::describe(Fields<SoundManager>& f) {
    f.state("timer", &SoundManager::timer_);
    f.set("levelWin", &SoundManager::levelWin);
    f.set("buttonClick", &SoundManager::buttonClick);
    f.set("shotSounds", &SoundManager::shotSounds).nonEmpty();
    f.state("shotIndex", &SoundManager::shotIndex_);
    f.set("wobbleSounds", &SoundManager::wobbleSounds).nonEmpty();
    f.set("multiplySound", &SoundManager::multiplySound).nonEmpty();
    f.state("multiplyIndex", &SoundManager::multiplyIndex_);
    f.operation("ShootSound", &SoundManager::ShootSound);
    f.operation("PlayWobbleSound", &SoundManager::PlayWobbleSound);
    f.operation("MultiplySound", &SoundManager::MultiplySound);
    f.operation("ButtonSound", &SoundManager::ButtonSound);
    f.operation("LevelClear", &SoundManager::LevelClear);
    f.operation("PlayFootSteps", &SoundManager::PlayFootSteps);
    f.operation("StopFootSteps", &SoundManager::StopFootSteps);
}

void SoundManager::whenCreated() { world().publish(*this, InstancePolicy::FirstWins); }

void SoundManager::whenEnabled() { listen<&SoundManager::LevelClear>(world().events<GameManagerEvents>().OnLevelWin); }

void SoundManager::checkLoaded() const {
    requireSet(levelWin, "levelWin");
    requireSet(buttonClick, "buttonClick");
    requireEntries(shotSounds, "shotSounds");
    requireEntries(wobbleSounds, "wobbleSounds");
    requireEntries(multiplySound, "multiplySound");
}

void SoundManager::ShootSound() {
    haptics(world()).play(HapticPattern::RigidImpact);
    playInTurn(shotSounds, shotIndex_);
}

void SoundManager::PlayWobbleSound() {
    const double now = time().time;
    if (now - static_cast<double>(timer_) <= kWobbleGap) return;
    haptics(world()).play(HapticPattern::SoftImpact);
    timer_ = static_cast<float>(now);
    if (wobbleSounds.empty()) return;
    playSource(
        wobbleSounds[static_cast<std::size_t>(gameRandom(world()).range(0, static_cast<int>(wobbleSounds.size())))]);
}

void SoundManager::MultiplySound() {
    haptics(world()).play(HapticPattern::Success);
    playInTurn(multiplySound, multiplyIndex_);
}

void SoundManager::ButtonSound() {
    haptics(world()).play(HapticPattern::SoftImpact);
    playSource(buttonClick);
}

void SoundManager::LevelClear() { playSource(levelWin); }

}  // namespace qf
