#pragma once
// Scene components of sound: clips as assets, audio sources, and the listener volume.
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

// A sound: a WAV file under scenes/, or a short synthesised description.
class Sound : public Asset {
public:
    std::string file;   // e.g. "sounds/pop.wav"
    std::string synth;  // e.g. "sine 880->1320 0.15s vol 0.4"
    void whenLoaded() override;  // loads or synthesises; bad data throws DataError
    const AudioClip* clip() const;
    static void describe(Fields<Sound>& f);

private:
    std::optional<AudioClip> clip_;
};

class AudioSource : public Component {
public:
    Handle<Sound> clip;
    float volume = 1;
    float pitch = 1;
    bool playOnStart = false;
    void play();
    void play(const Sound& sound);
    bool isPlaying() const;
    void beforeFirstFrame() override;
    static void describe(Fields<AudioSource>& f);

private:
    uint32_t voice_ = 0;
};

// The global listener volume, 0 to 1.
float listenerVolume();
void setListenerVolume(float volume);
// Plays clips; headless runs have no device and stay silent but keep every state.
AudioMixer& audioMixer();

void registerAudioTypes();

}  // namespace qf
