#include "platform/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace qf {

VoiceId AudioMixer::play(const AudioClip& clip, float volume, float pitch) {
    if (clip.empty() || !(pitch > 0.0f) || !std::isfinite(pitch)) return 0;

    // Ids only grow, so the smallest id marks the oldest voice.
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (v.id == 0) {
            slot = &v;
            break;
        }
        if (!slot || v.id < slot->id) slot = &v;
    }
    slot->clip = clip;
    slot->id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    slot->steps = 0;
    slot->volume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    slot->pitch = pitch;
    return slot->id;
}

void AudioMixer::stop(VoiceId id) {
    if (id == 0) return;
    for (Voice& v : voices_) {
        if (v.id == id) {
            v = Voice{};
            return;
        }
    }
}

void AudioMixer::stopAll() { voices_.fill(Voice{}); }

bool AudioMixer::isPlaying(VoiceId id) const {
    return id != 0 && std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

int AudioMixer::playingCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioMixer::setListenerVolume(float volume) {
    listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

int64_t AudioMixer::framesLeft(const Voice& v) {
    const double last = static_cast<double>(v.clip.samples().size() - 1);
    const double pitch = v.pitch;
    // The first step whose position is past the last sample; the products are exact, so the
    // estimate is only put right where the division rounded.
    auto end = static_cast<int64_t>(last / pitch) + 1;
    while (end > 0 && static_cast<double>(end - 1) * pitch > last) --end;
    while (static_cast<double>(end) * pitch <= last) ++end;
    return std::max<int64_t>(end - v.steps, 0);
}

void AudioMixer::mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    // Silence needs neither the voices' walk nor the clipping pass.
    if (playingCount() == 0) return;

    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        std::span<const float> s = v.clip.samples();
        const float gain = v.volume * listenerVolume_;
        const double pitch = v.pitch;
        // A silent listener still advances the voices so sounds do not resume late when unmuted.
        const int64_t left = framesLeft(v);
        const int n = static_cast<int>(std::min<int64_t>(frames, left));
        for (int f = 0; f < n; ++f) {
            const double position = static_cast<double>(v.steps + f) * pitch;
            size_t i = static_cast<size_t>(position);
            float frac = static_cast<float>(position - static_cast<double>(i));
            float a = s[i];
            float b = i + 1 < s.size() ? s[i + 1] : a;
            float value = (a + (b - a) * frac) * gain;
            float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c) frame[c] += value;
        }
        v.steps += n;
        if (n == left) v = Voice{};
    }

    // Many loud voices can sum past full scale; clip rather than let the device wrap or distort.
    for (size_t i = 0, n = static_cast<size_t>(frames) * static_cast<size_t>(channels); i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::advance(int frames) {
    if (frames <= 0) return;
    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        const int64_t left = framesLeft(v);
        if (frames >= left)
            v = Voice{};
        else
            v.steps += frames;
    }
}

}  // namespace qf
