#pragma once
// Scene components of sound: clips as assets, audio sources, and the listener volume.
//
// There is one mixer per session (in its services). In window mode the session opens the
// platform's sound output, which pulls the mixer (on its own thread on the desktop). Headless runs open no device;
// there the audio system (a world system) advances the voices by each frame's unscaled time, so a sound still ends on
// time and isPlaying() reads the same as with a device.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/scene/world.hpp"

namespace qf {

// A sound: a WAV file (see soundFolder(World&)) or a short synthesised description; exactly one
// of the two is set.
class Sound : public Asset {
public:
    std::string file;                        ///< e.g. "sounds/pop.wav", relative to soundFolder(World&) and inside it
    std::string synth;                       ///< e.g. "sine 880->1320 0.15s vol 0.4", or tones joined by + and ;
    void whenLoaded(World& world) override;  // loads, or checks what to synthesise; bad data throws DataError
    /// Null until loaded. A synthesised sound is rendered here if the frames after its load
    /// have not done it yet.
    const AudioClip* clip() const;
    /// Renders a synthesised sound now rather than at its first play.
    void render() const { clip(); }
    static void describe(Fields<Sound>& f);

private:
    mutable std::optional<AudioClip> clip_;
    mutable std::optional<SynthSound> toRender_;
};

class AudioSource : public Component {
public:
    Handle<Sound> clip;
    float volume = 1;  ///< 0 and up, before the listener volume
    float pitch = 1;   ///< playback rate: 2 is an octave up and half as long
    bool playOnStart = false;

    /// Starts the clip from its beginning, cutting off what this source was playing.
    void play();
    /// Plays another sound on this source, in place of what it was playing.
    void play(const Sound& sound);
    void stop();
    bool isPlaying() const;
    /// How many times a sound was started on this source.
    int plays() const { return plays_; }

    void beforeFirstFrame() override;
    // A source that goes away, or is switched off, falls silent.
    void whenDisabled() override;
    static void describe(Fields<AudioSource>& f);

private:
    VoiceId voice_ = 0;
    int plays_ = 0;
};

// The global listener volume, 0 to 1.
float listenerVolume(World& world);
void setListenerVolume(World& world, float volume);

// The world's mixer. While a device is open the audio thread reads it: change
// it only through the functions here, which take the device's lock.
AudioMixer& audioMixer(World& world);
VoiceId playSound(World& world, const AudioClip& clip, float volume = 1, float pitch = 1);
void stopSound(World& world, VoiceId voice);
bool isSoundPlaying(World& world, VoiceId voice);

struct AudioOutput;
// Window mode: opens the platform's default output on a session's mixer. False with a
// message when there is no usable device; the game then runs silent, as headless.
bool openAudioDevice(AudioOutput& output, Backend& platform, std::string& error);
void closeAudioDevice(World& world);
bool audioDeviceOpen(World& world);

// Advances the voices by that much time when no device pulls them; nothing while one does.
void stepAudioWithoutDevice(World& world, float seconds);

// Drives stepAudioWithoutDevice at the end of each frame; add it to the world once.
class AudioSystem final : public WorldSystem {
public:
    void endFrame(World& world) override;
};

// A session's sound: the mixer and the device that may pull it; the device is declared
// after the mixer so that it closes before the mixer goes.
struct AudioOutput {
    AudioMixer mixer;
    std::unique_ptr<AudioDevice> device;
    AudioSystem system;
    Backend* decoder = nullptr;  // the platform's clip decoding; the WAV reader without one
    double pendingFrames = 0;    // fraction of a frame carried between headless steps
    // Synthesised sounds not yet rendered: one a frame is, so a scene's load and its first
    // frame do not wait for all of them.
    std::vector<Handle<Sound>> unrendered;
    std::filesystem::path soundFolder = "scenes";
};
AudioOutput& audioOutput(World& world);
AudioSystem& audioSystem(World& world);

// Relative Sound files are found here; by default "scenes" under the working directory.
// The app points it at its data folder's scenes/.
void setSoundFolder(World& world, std::filesystem::path folder);
const std::filesystem::path& soundFolder(World& world);

void registerAudioTypes();

}  // namespace qf
