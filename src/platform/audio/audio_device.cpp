/*
 * Joins the platform's audio stream to a mixer. Once open() succeeds, the stream calls pull()
 * whenever it needs sound, and pull() has the mixer fill the block. The other calls change or read
 * the same mixer under a Lock, which holds the pull off meanwhile.
 */
#include "platform/audio/audio_device.hpp"

#include <algorithm>

namespace qf {

// Keeps a plain pointer for the matching unlock, so the device must not be closed while a Lock on
// it is alive.
AudioDevice::Lock::Lock(const AudioDevice& device) : stream_(device.stream_.get()) {
    if (stream_) stream_->lock();
}

AudioDevice::Lock::~Lock() {
    if (stream_) stream_->unlock();
}

AudioDevice::AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}

// Closing first ends the pulls while scratch_ still exists; members alone would be destroyed in
// reverse order, scratch_ before the stream.
AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(Backend& platform, std::string* error) {
    if (isOpen()) return true;
    AudioFormat want;
    want.sampleRate = kAudioSampleRate;
    want.channels = 2;
    std::string why;
    stream_ = platform.openAudio(want, &AudioDevice::pull, this, why);
    if (!stream_ && error) *error = "audio: " + why;
    return stream_ != nullptr;
}

void AudioDevice::close() { stream_.reset(); }

void AudioDevice::pull(void* self, const AudioBlock& block) {
    auto* device = static_cast<AudioDevice*>(self);
    if (block.format == SampleFormat::Float32) {
        device->mixer_.mix(static_cast<float*>(block.data), block.frames, block.channels);
        return;
    }
    auto* out = static_cast<int16_t*>(block.data);
    // The 2048 floats hold 1024 stereo frames, so a 1500-frame block is mixed as 1024 and then
    // 476. Each mix() advances the voices, which makes the pieces join up.
    const int piece = static_cast<int>(device->scratch_.size()) / std::max(block.channels, 1);
    for (int done = 0; done < block.frames;) {
        const int n = std::min(piece, block.frames - done);
        device->mixer_.mix(device->scratch_.data(), n, block.channels);
        for (int i = 0; i < n * block.channels; ++i)
            *out++ = static_cast<int16_t>(std::clamp(device->scratch_[size_t(i)], -1.0f, 1.0f) * 32767.0f);
        done += n;
    }
}

VoiceId AudioDevice::play(const AudioClip& clip, float volume, float pitch) {
    Lock lock(*this);
    return mixer_.play(clip, volume, pitch);
}

void AudioDevice::stop(VoiceId id) {
    Lock lock(*this);
    mixer_.stop(id);
}

bool AudioDevice::isPlaying(VoiceId id) const {
    Lock lock(*this);
    return mixer_.isPlaying(id);
}

void AudioDevice::setListenerVolume(float volume) {
    Lock lock(*this);
    mixer_.setListenerVolume(volume);
}

float AudioDevice::listenerVolume() const {
    Lock lock(*this);
    return mixer_.listenerVolume();
}

}  // namespace qf
