#include "platform/audio/audio_device.hpp"

#include <SDL.h>

namespace qf {

AudioDevice::Lock::Lock(const AudioDevice& device) : id_(device.id_) {
    if (id_ != 0)
        SDL_LockAudioDevice(id_);
}

AudioDevice::Lock::~Lock() {
    if (id_ != 0)
        SDL_UnlockAudioDevice(id_);
}

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::open(std::string* error) {
    if (isOpen())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = std::string("audio: cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512; // about 11 ms: short enough for taps to feel immediate
    want.callback = &AudioDevice::pull;
    want.userdata = this;
    SDL_AudioSpec got{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the mixer always sees 48k stereo.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (id == 0) {
        if (error)
            *error = std::string("audio: cannot open output device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    id_ = id;
    channels_ = got.channels;
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void AudioDevice::close() {
    if (!isOpen())
        return;
    SDL_CloseAudioDevice(id_);
    id_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::pull(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    int frames = bytes / static_cast<int>(sizeof(float)) / device->channels_;
    device->mixer_.mix(reinterpret_cast<float*>(stream), frames, device->channels_);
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

} // namespace qf
