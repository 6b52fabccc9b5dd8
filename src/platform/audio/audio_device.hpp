#pragma once

#include "platform/audio/audio_mixer.hpp"

#include <cstdint>
#include <string>

namespace qf {

/// Sound output: pulls 48 kHz stereo float from a mixer on the audio thread. When it is not open
/// (headless, or no sound card) the mixer keeps working and nothing is heard.
class AudioDevice {
public:
    /// Holds the audio thread off the mixer while it is alive; does nothing while the device is closed.
    class Lock {
    public:
        explicit Lock(const AudioDevice& device);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        uint32_t id_;
    };

    /// The mixer must outlive the device.
    explicit AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the default output and starts pulling. On failure stays closed and returns false, with
    /// SDL's reason in `error` when given.
    bool open(std::string* error = nullptr);
    void close();
    bool isOpen() const { return id_ != 0; }

    // Locked shortcuts for the calls the game makes from the main thread.
    VoiceId play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f);
    void stop(VoiceId id);
    bool isPlaying(VoiceId id) const;
    void setListenerVolume(float volume);
    float listenerVolume() const;

    AudioMixer& mixer() { return mixer_; }

private:
    static void pull(void* self, uint8_t* stream, int bytes);

    AudioMixer& mixer_;
    uint32_t id_ = 0;
    int channels_ = 2;
};

} // namespace qf
