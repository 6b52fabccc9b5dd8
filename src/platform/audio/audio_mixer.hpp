#pragma once

#include "platform/audio/audio_clip.hpp"

#include <array>
#include <cstdint>

namespace qf {

/// Names one playing sound; 0 never names a voice, and an id is not reused once its voice ends.
using VoiceId = uint32_t;

/// Sums the playing clips into an interleaved float buffer. Not thread safe by itself: when an
/// AudioDevice pulls from it, change it only under AudioDevice::Lock (or through the device).
class AudioMixer {
public:
    static constexpr int kMaxVoices = 32;

    /// Starts the clip; `pitch` scales the playback rate (2 = an octave up, twice as short). When all
    /// voices are busy the oldest is replaced. Returns 0 for an empty clip or a pitch that is not above 0.
    VoiceId play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f);
    void stop(VoiceId id);
    void stopAll();
    bool isPlaying(VoiceId id) const;
    int playingCount() const;

    /// Master gain applied to every voice, clamped to 0..1.
    void setListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_; }

    /// Overwrites `frames` frames of `channels` interleaved samples and advances the voices. Each mono
    /// voice goes to every channel at equal gain. Does not allocate.
    void mix(float* out, int frames, int channels);
    /// Advances the voices as mix() would, without making the samples (nothing to hear them).
    void advance(int frames);

private:
    struct Voice {
        AudioClip clip;
        VoiceId id = 0;
        // Output frames played so far. The read position, in source frames, is steps * pitch: a
        // float pitch has 24 significant bits, so that product is exact and equals the sum of
        // `steps` pitches.
        int64_t steps = 0;
        float volume = 1.0f;
        float pitch = 1.0f;
    };

    // Frames the voice plays before its read position passes the last sample.
    static int64_t framesLeft(const Voice& v);

    std::array<Voice, kMaxVoices> voices_{};
    VoiceId nextId_ = 1;
    float listenerVolume_ = 1.0f;
};

}  // namespace qf
