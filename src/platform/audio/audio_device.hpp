#pragma once

#include "platform/audio/audio_mixer.hpp"
#include "platform/backend/backend.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qf {

/// Sound output: the platform's audio stream pulls 48 kHz stereo from a mixer (on its own audio
/// thread on the desktop). When it is not open (headless, or no sound card) the mixer keeps
/// working and nothing is heard.
class AudioDevice {
public:
    /// Holds the audio pull off the mixer while it is alive; does nothing while the device is closed.
    class Lock {
    public:
        explicit Lock(const AudioDevice& device);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        AudioStream* stream_;
    };

    /// The mixer must outlive the device.
    explicit AudioDevice(AudioMixer& mixer);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the platform's default output and starts pulling. On failure stays closed and returns
    /// false, with the platform's reason in `error` when given.
    bool open(Backend& platform, std::string* error = nullptr);
    void close();
    bool isOpen() const { return stream_ != nullptr; }

    // Locked shortcuts for the calls the game makes from the main thread.
    VoiceId play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f);
    void stop(VoiceId id);
    bool isPlaying(VoiceId id) const;
    void setListenerVolume(float volume);
    float listenerVolume() const;

    AudioMixer& mixer() { return mixer_; }

private:
    static void pull(void* self, const AudioBlock& block);

    AudioMixer& mixer_;
    std::unique_ptr<AudioStream> stream_;
    // A 16-bit output is mixed here in float first, a piece at a time.
    std::array<float, 2048> scratch_{};
};

}  // namespace qf
