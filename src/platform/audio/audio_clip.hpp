#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Backend;

/// Every clip and the mixer run at this rate; loading converts to it.
inline constexpr int kAudioSampleRate = 48000;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

/// Shape of the fade at the end of a synthesized tone.
enum class Release { Exponential, Linear };

/// A short synthesized sound effect. Times are in seconds, frequencies in hertz.
struct SynthDesc {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;
    /// Frequency reached at the end; the sweep is linear in hertz. Equal to `frequency` for a steady tone.
    float frequencyEnd = 440.0f;
    float duration = 0.1f;
    /// Peak amplitude, 0..1.
    float volume = 1.0f;
    /// Linear fade-in length at the start.
    float attack = 0.005f;
    /// Fade-out length at the end of the clip.
    float decay = 0.02f;
    Release release = Release::Exponential;
    /// Seed of the noise wave, so the same description always gives the same samples.
    uint32_t seed = 1;
};

/// Parses a one-line tone description. Grammar (whitespace separated, keywords lower case):
///
///     desc     := wave freq [ "->" freq ] seconds { option }
///     wave     := "sine" | "square" | "triangle" | "saw" | "noise"
///     freq     := number [ "hz" ]                      (for noise: how often a new random value is drawn)
///     seconds  := number ( "s" | "ms" )
///     option   := "vol" number                         (0..1)
///               | "attack" seconds-or-number           (a bare number means seconds)
///               | "decay" seconds-or-number [ "linear" | "exp" ]
///               | "seed" integer
///
/// Example: "sine 880->1320 0.15s vol 0.4 attack 0.01". On failure returns nothing and, when `error`
/// is given, stores a message naming the offending word and what was expected.
std::optional<SynthDesc> parseSynthDesc(std::string_view text, std::string* error = nullptr);

/// A sound of several tones: steps played one after another, each step one or more tones
/// played together, so a chime can ring over its strike and a jingle can climb.
///
///     sound := step { ";" step }       step := desc { "+" desc }
///
/// A step lasts as long as its longest tone. Example: "sine 523 0.1s ; sine 784 0.3s + sine 1568 0.3s vol 0.2".
struct SynthSound {
    struct Tone {
        SynthDesc desc;
        int step = 0;  ///< index of the step the tone belongs to
    };
    std::vector<Tone> tones;  ///< in step order
};
/// Parses a sound; on failure returns nothing and, when `error` is given, names the tone.
std::optional<SynthSound> parseSynthSound(std::string_view text, std::string* error = nullptr);

/// Mono float samples at kAudioSampleRate. Copies share the sample buffer, so a clip is cheap to pass
/// around and a voice playing it keeps the samples alive.
class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::vector<float> samples);

    /// Loads a sound file and converts it to mono float at kAudioSampleRate, through the platform's
    /// decoder when given, else the PCM WAV reader. On failure returns nothing and stores a message
    /// naming the file in `error` when given.
    static std::optional<AudioClip> loadWav(const std::string& path, std::string* error = nullptr,
                                            Backend* decoder = nullptr);

    /// Renders the description; out-of-range values are clamped rather than refused.
    static AudioClip synthesize(const SynthDesc& desc);
    /// Renders every tone at its step's start and sums them; the sum is kept within -1..1.
    static AudioClip synthesize(const SynthSound& sound);

    std::span<const float> samples() const;
    int frameCount() const { return static_cast<int>(samples().size()); }
    float duration() const { return static_cast<float>(frameCount()) / kAudioSampleRate; }
    bool empty() const { return frameCount() == 0; }

private:
    std::shared_ptr<const std::vector<float>> samples_;
};

}  // namespace qf
