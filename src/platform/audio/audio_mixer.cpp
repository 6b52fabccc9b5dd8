#include "platform/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace qf {

VoiceId AudioMixer::play(const AudioClip& clip, float volume, float pitch) {
    if (clip.empty() || !(pitch > 0.0f) || !std::isfinite(pitch))
        return 0;

    // Ids only grow, so the smallest id marks the oldest voice.
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (v.id == 0) {
            slot = &v;
            break;
        }
        if (!slot || v.id < slot->id)
            slot = &v;
    }
    slot->clip = clip;
    slot->id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    slot->position = 0.0;
    slot->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    slot->pitch = pitch;
    return slot->id;
}

void AudioMixer::stop(VoiceId id) {
    if (id == 0)
        return;
    for (Voice& v : voices_) {
        if (v.id == id) {
            v = Voice{};
            return;
        }
    }
}

void AudioMixer::stopAll() {
    voices_.fill(Voice{});
}

bool AudioMixer::isPlaying(VoiceId id) const {
    return id != 0 && std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

int AudioMixer::playingCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioMixer::setListenerVolume(float volume) {
    listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioMixer::mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0)
        return;
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    // Silence needs neither the voices' walk nor the clipping pass.
    if (playingCount() == 0)
        return;

    for (Voice& v : voices_) {
        if (v.id == 0)
            continue;
        std::span<const float> s = v.clip.samples();
        const double last = static_cast<double>(s.size() - 1);
        const float gain = v.volume * listenerVolume_;
        // A silent listener still advances the voices so sounds do not resume late when unmuted.
        int f = 0;
        for (; f < frames && v.position <= last; ++f) {
            size_t i = static_cast<size_t>(v.position);
            float frac = static_cast<float>(v.position - static_cast<double>(i));
            float a = s[i];
            float b = i + 1 < s.size() ? s[i + 1] : a;
            float value = (a + (b - a) * frac) * gain;
            float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c)
                frame[c] += value;
            v.position += v.pitch;
        }
        if (v.position > last)
            v = Voice{};
    }

    // Many loud voices can sum past full scale; clip rather than let the device wrap or distort.
    for (size_t i = 0, n = static_cast<size_t>(frames) * static_cast<size_t>(channels); i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace qf
