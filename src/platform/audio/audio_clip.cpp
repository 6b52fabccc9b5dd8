/*
 * Makes mono sample buffers at kAudioSampleRate, either from a line of text or from a sound file.
 * Text goes through parseSynthSound, which cuts it into tones and has a Parser turn each into a
 * SynthDesc; AudioClip::synthesize then renders the tones and mixes them by step. Files go through
 * loadWav, which hands the bytes to a backend's decoder or to the PCM WAV reader. The parser
 * refuses values out of range with a message, while synthesize clamps them, so descriptions built
 * in code can be rendered without parsing.
 */
#include "platform/audio/audio_clip.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/backend/backend.hpp"
#include "platform/kits/quote.hpp"
#include "platform/kits/regular_file.hpp"
#include "platform/math/float_text.hpp"
#include "platform/math/fmath.hpp"

namespace qf {

namespace {

// ---------------------------------------------------------------------------------------------
// Tone description parser

struct Tokens {
    // A cursor over words that are views into the tokenized text, which must outlive it. Past the
    // end, peek and take give an empty word instead of failing, so the parse functions report a
    // missing word the same way as a wrong one.
    std::vector<std::string_view> words;
    size_t next = 0;

    bool done() const { return next >= words.size(); }
    std::string_view peek() const { return done() ? std::string_view{} : words[next]; }
    std::string_view take() { return done() ? std::string_view{} : words[next++]; }
};

// "->" is its own token whether or not it is written with spaces around it.
Tokens tokenize(std::string_view text) {
    // "880->1320" becomes "880", "->" and "1320". A lone '-' does not split, so a negative number
    // stays one word.
    Tokens t;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        if (text.substr(i, 2) == "->") {
            t.words.push_back(text.substr(i, 2));
            i += 2;
            continue;
        }
        // The character at i is neither a space nor the start of an arrow, so the word has at
        // least one character and the outer loop moves forward.
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text.substr(j, 2) != "->") ++j;
        t.words.push_back(text.substr(i, j - i));
        i = j;
    }
    return t;
}

// A number with whatever text is attached to it: "0.15s" gives 0.15 and the suffix "s". The suffix
// is a view into the word, and each caller decides which suffixes it accepts.
struct Number {
    float value = 0.0f;
    std::string_view suffix;
};

std::optional<Number> splitNumber(std::string_view word) {
    Number n;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = floatFromChars(word.data(), end, n.value);
    // Infinity and NaN are refused here because the range checks further on are written as
    // comparisons, which a NaN would pass.
    if (ec != std::errc{} || !std::isfinite(n.value)) return std::nullopt;
    n.suffix = std::string_view(ptr, static_cast<size_t>(end - ptr));
    return n;
}

// Parses one tone by recursive descent over its words. The parse functions each take their word,
// fill out on success, and on failure store the message and return false. The words are used up on
// the way, so one Parser serves one run.
class Parser {
public:
    Parser(std::string_view text, std::string* error) : text_(text), tokens_(tokenize(text)), error_(error) {}

    // Wave, frequency and duration come in fixed order; the options after them may come in any
    // order, and a repeated one overwrites the earlier value.
    std::optional<SynthDesc> run() {
        SynthDesc d;
        if (!parseWave(d.wave) || !parseFrequency(d.frequency, "frequency")) return std::nullopt;
        // A steady tone is a sweep whose two ends are equal, so the end frequency is set before
        // looking for an arrow.
        d.frequencyEnd = d.frequency;
        if (tokens_.peek() == "->") {
            tokens_.take();
            if (!parseFrequency(d.frequencyEnd, "end frequency after '->'")) return std::nullopt;
        }
        if (!parseSeconds(d.duration, "duration", true)) return std::nullopt;
        if (d.duration <= 0.0f || d.duration > 10.0f) return fail("duration must be above 0 and at most 10 s");

        while (!tokens_.done()) {
            std::string_view key = tokens_.take();
            if (key == "vol") {
                if (!parsePlain(d.volume, "number after 'vol'")) return std::nullopt;
                if (d.volume < 0.0f || d.volume > 1.0f) return fail("volume must be within 0..1");
            } else if (key == "attack") {
                if (!parseSeconds(d.attack, "time after 'attack'", false)) return std::nullopt;
            } else if (key == "decay") {
                if (!parseSeconds(d.decay, "time after 'decay'", false)) return std::nullopt;
                // The fade shape is optional, so the word is only peeked at: in "decay 0.1 vol
                // 0.5" the "vol" must stay for the next turn of the loop.
                if (tokens_.peek() == "linear") {
                    tokens_.take();
                    d.release = Release::Linear;
                } else if (tokens_.peek() == "exp") {
                    tokens_.take();
                    d.release = Release::Exponential;
                }
            } else if (key == "seed") {
                std::string_view w = tokens_.take();
                // Read as an integer and not through splitNumber, since a float cannot hold every
                // 32-bit seed exactly. A minus sign is refused because the seed is unsigned.
                auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), d.seed);
                if (w.empty() || ec != std::errc{} || ptr != w.data() + w.size())
                    return fail("expected a whole number after 'seed', got " + quoteText(w));
            } else {
                return fail("unknown option '" + std::string(key) + "' (expected vol, attack, decay or seed)");
            }
        }
        if (d.attack < 0.0f || d.decay < 0.0f) return fail("attack and decay must not be negative");
        // Checked after the loop because the options come in any order. The defaults count as
        // well: "sine 440 20ms" is refused, as 0.005 attack plus 0.02 decay exceeds 0.02, while
        // "sine 440 20ms decay 5ms" passes.
        if (d.attack + d.decay > d.duration) return fail("attack plus decay is longer than the duration");
        return d;
    }

private:
    // Returns nullopt so that run can write "return fail(...)". The helpers that return bool call
    // it for the message alone. The text quoted is that of the single tone, not of the whole
    // sound.
    std::nullopt_t fail(const std::string& what) {
        if (error_) *error_ = "tone " + quoteText(text_) + ": " + what;
        return std::nullopt;
    }

    bool parseWave(Wave& out) {
        static constexpr std::pair<std::string_view, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                                       {"square", Wave::Square},
                                                                       {"triangle", Wave::Triangle},
                                                                       {"saw", Wave::Saw},
                                                                       {"noise", Wave::Noise}};
        std::string_view w = tokens_.take();
        for (auto [name, wave] : kWaves) {
            if (w == name) {
                out = wave;
                return true;
            }
        }
        fail(w.empty() ? std::string("empty, expected a wave name")
                       : "unknown wave " + quoteText(w) + " (expected sine, square, triangle, saw or noise)");
        return false;
    }

    // Accepts "440" and "440hz" but not "440 hz", where the unit would be a word of its own and be
    // read as the duration.
    bool parseFrequency(float& out, const char* what) {
        std::string_view w = tokens_.take();
        auto n = splitNumber(w);
        if (!n || (n->suffix != "" && n->suffix != "hz")) {
            fail(std::string("expected ") + what + " in hertz, got " + quoteText(w));
            return false;
        }
        // Half the sample rate, 24000 hz, is the highest frequency the samples can carry; anything
        // above it would fold back to a lower pitch.
        if (n->value <= 0.0f || n->value > kAudioSampleRate / 2.0f) {
            fail(std::string(what) + " must be above 0 and at most " + std::to_string(kAudioSampleRate / 2) + " hz");
            return false;
        }
        out = n->value;
        return true;
    }

    // The duration needs its unit so that it cannot be mistaken for a frequency.
    bool parseSeconds(float& out, const char* what, bool unitRequired) {
        // A bare "0.1" is refused as a duration but means 0.1 s after attack or decay. "150ms" is
        // stored as 0.15. The sign and range are left to run.
        std::string_view w = tokens_.take();
        auto n = splitNumber(w);
        bool ok = n && (n->suffix == "s" || n->suffix == "ms" || (!unitRequired && n->suffix.empty()));
        if (!ok) {
            fail(std::string("expected ") + what + (unitRequired ? " with unit s or ms" : " in seconds") + ", got " +
                 quoteText(w));
            return false;
        }
        out = n->suffix == "ms" ? n->value / 1000.0f : n->value;
        return true;
    }

    // For values without a unit: any suffix is an error, and the range is the caller's to check.
    bool parsePlain(float& out, const char* what) {
        std::string_view w = tokens_.take();
        auto n = splitNumber(w);
        if (!n || !n->suffix.empty()) {
            fail(std::string("expected ") + what + ", got " + quoteText(w));
            return false;
        }
        out = n->value;
        return true;
    }

    std::string_view text_;
    Tokens tokens_;
    std::string* error_;
};

// ---------------------------------------------------------------------------------------------
// Synthesis

float waveSample(Wave wave, double phase) {
    // The phase is the position within one cycle, from 0 up to but not including 1, and the result
    // lies within -1..1.
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(qf::sin(2.0 * std::numbers::pi * phase));
        case Wave::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5 and falls back: 0.25 and 0.75 both give 0.
            return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case Wave::Saw:
            return static_cast<float>(2.0 * phase - 1.0);
        // Noise depends on earlier frames and not on the phase alone, so synthesize makes it and
        // this branch only completes the switch.
        case Wave::Noise:
            break;
    }
    return 0.0f;
}

// Small fixed generator so noise does not depend on the standard library's distributions.
uint32_t xorshift(uint32_t& s) {
    // A state of 0 would stay 0 for good, as shifts and XOR of zero give zero. The caller must
    // start from another value.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Gain at time t, where duration is the time of the last sample and not the length of the clip.
// Attack and decay are multiplied, so they also combine where a description built in code lets
// them overlap. With an attack the first sample is silent.
float envelope(const SynthDesc& d, float t, float duration) {
    float gain = 1.0f;
    if (d.attack > 0.0f && t < d.attack) gain = t / d.attack;
    float untilEnd = duration - t;
    if (d.decay > 0.0f && untilEnd < d.decay) {
        // With a decay of 0.02 and 0.01 s left, x is 0.5: the linear fade gives 0.5 and the
        // exponential one about 0.03.
        float x = 1.0f - untilEnd / d.decay;  // 0 at the start of the fade, 1 at the end
        // ln(1000): the exponential fade reaches -60 dB, then the last sample is forced to silence.
        float fade = d.release == Release::Linear ? 1.0f - x : qf::exp(-6.9078f * x);
        gain *= untilEnd <= 0.0f ? 0.0f : fade;
    }
    return gain;
}

}  // namespace

std::optional<SynthDesc> parseSynthDesc(std::string_view text, std::string* error) { return Parser(text, error).run(); }

// Cuts the text at the separators, parses each piece as a tone and numbers it with its step. The
// first bad piece ends the parse. An empty piece, as after a trailing ';' or in an empty text,
// fails in the tone parser for want of a wave name.
std::optional<SynthSound> parseSynthSound(std::string_view text, std::string* error) {
    SynthSound sound;
    int step = 0;
    std::size_t start = 0;
    // Bounds on the whole sound, as on each tone: every tone is rendered in full at load.
    constexpr std::size_t maxTones = 64;
    constexpr float maxSeconds = 10.0f;
    // Only the longest tone of a step counts towards the total. For "sine 523 0.1s ; sine 784 0.3s
    // + sine 1568 0.3s" that is 0.1 + 0.3 = 0.4 s.
    float before = 0, longest = 0;  // the steps before this one; this step's longest tone
    // Tones are split at '+' and steps at ';'; neither appears inside one tone's words.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The loop runs one position past the text so that its end closes the last tone; the size
        // test comes first to keep text[i] from being read there.
        if (i < text.size() && text[i] != '+' && text[i] != ';') continue;
        std::string_view tone = text.substr(start, i - start);
        while (!tone.empty() && std::isspace(static_cast<unsigned char>(tone.front()))) tone.remove_prefix(1);
        while (!tone.empty() && std::isspace(static_cast<unsigned char>(tone.back()))) tone.remove_suffix(1);
        auto desc = parseSynthDesc(tone, error);
        if (!desc) return std::nullopt;
        sound.tones.push_back({*desc, step});
        longest = std::max(longest, desc->duration);
        // Tested after each tone, so parsing stops at the first one that crosses a bound.
        if (sound.tones.size() > maxTones || before + longest > maxSeconds) {
            if (error)
                *error = sound.tones.size() > maxTones ? "more than " + std::to_string(maxTones) + " tones"
                                                       : "the tones last more than 10 s in all";
            return std::nullopt;
        }
        // Only ';' moves on to a new step. After '+' the step and its longest tone carry over to
        // the next piece.
        if (i < text.size() && text[i] == ';') {
            ++step;
            before += longest;
            longest = 0;
        }
        start = i + 1;
    }
    return sound;
}

// The samples are moved into a buffer that is const from then on, which is what lets copies of a
// clip share it.
AudioClip::AudioClip(std::vector<float> samples)
    : samples_(std::make_shared<const std::vector<float>>(std::move(samples))) {}

// A default-constructed clip has no buffer and gives an empty span. The span owns nothing, so some
// copy of the clip must stay alive while it is used.
std::span<const float> AudioClip::samples() const {
    return samples_ ? std::span<const float>(*samples_) : std::span<const float>();
}

// Renders frame by frame, carrying the phase, the noise state and the held noise value from one
// frame to the next. A duration of 0 gives an empty clip.
AudioClip AudioClip::synthesize(const SynthDesc& desc) {
    const float duration = std::clamp(desc.duration, 0.0f, 10.0f);
    // At 48000 frames a second 0.1 s gives 4800 frames, and the 10 s limit caps a tone at 480000.
    const int frames = static_cast<int>(std::lround(duration * kAudioSampleRate));
    const float nyquist = kAudioSampleRate / 2.0f;
    const double f0 = std::clamp(desc.frequency, 0.0f, nyquist);
    const double f1 = std::clamp(desc.frequencyEnd, 0.0f, nyquist);
    const float volume = std::clamp(desc.volume, 0.0f, 1.0f);

    std::vector<float> out(static_cast<size_t>(frames));
    // The generator cannot leave 0, so seed 0 is rendered as seed 1.
    uint32_t rng = desc.seed == 0 ? 1u : desc.seed;
    float held = 0.0f;
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        // Integrating the frequency keeps the phase continuous through a sweep.
        double progress = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        // progress runs from 0 at the first frame to 1 at the last, so the sweep arrives exactly
        // at f1; a clip of one frame stays at f0 and avoids dividing by zero. Halfway through
        // 880->1320 the frequency is 1100.
        double f = f0 + (f1 - f0) * progress;
        float s;
        if (desc.wave == Wave::Noise) {
            // Draws a value on the first frame and then whenever this frame completes a cycle,
            // holding it in between. At 12000 hz the phase moves by 0.25 a frame, so draws fall on
            // frames 0, 3, 7, 11. The top 24 bits of the state fit a float exactly; divided by
            // 2^23 and less 1 they lie from -1 up to just below 1.
            if (i == 0 || phase + f / kAudioSampleRate >= 1.0)
                held = static_cast<float>(xorshift(rng) >> 8) / static_cast<float>(1u << 23) - 1.0f;
            s = held;
        } else {
            s = waveSample(desc.wave, phase);
        }
        phase += f / kAudioSampleRate;
        // Keeps the phase within the cycle that waveSample expects, and small enough not to lose
        // precision in a long tone.
        phase -= std::floor(phase);

        float t = static_cast<float>(i) / kAudioSampleRate;
        // The envelope ends at the time of the last frame, computed the same way as t. The time
        // left is then exactly 0 there, and a tone with a decay finishes in silence.
        out[static_cast<size_t>(i)] = s * volume * envelope(desc, t, static_cast<float>(frames - 1) / kAudioSampleRate);
    }
    return AudioClip(std::move(out));
}

// Tones of one step must stand next to each other in the list, because any change of step number
// starts a new step where the last one ended. A gap in the numbers adds no silence. Steps of 0.1 s
// and 0.3 s start at frames 0 and 4800 and give 19200 frames.
AudioClip AudioClip::synthesize(const SynthSound& sound) {
    std::vector<float> out;
    std::size_t stepStart = 0, stepEnd = 0;
    int step = 0;
    for (const SynthSound::Tone& tone : sound.tones) {
        if (tone.step != step) {
            step = tone.step;
            stepStart = stepEnd;
        }
        // Kept in a variable because the span below points into its buffer; taking samples() from
        // the temporary would leave the span dangling.
        const AudioClip one = synthesize(tone.desc);
        const std::span<const float> samples = one.samples();
        // The maximum keeps a shorter tone in the same step from pulling the end back, which would
        // start the next step too early.
        stepEnd = std::max(stepEnd, stepStart + samples.size());
        // Grows with zeros so that the tones can be added onto what is already there.
        if (out.size() < stepEnd) out.resize(stepEnd, 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) out[stepStart + i] += samples[i];
    }
    // Layered tones may add up past full scale; a hard limit keeps them from wrapping.
    for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
    return AudioClip(std::move(out));
}

// Each failure leaves through the fail helper, which puts the path before the reason. Reading the
// file and decoding it are reported apart.
std::optional<AudioClip> AudioClip::loadWav(const std::string& path, std::string* error, Backend* decoder) {
    auto fail = [&](const std::string& what) -> std::optional<AudioClip> {
        if (error) *error = path + ": " + what;
        return std::nullopt;
    };
    // Far longer than any sound effect; a FIFO or a device is refused rather than waited on.
    const RegularFileText read = readRegularFile(path, std::size_t{64} << 20, "a WAV file");
    if (!read.ok()) return fail("cannot load WAV: " + read.error);
    // Both decoders are given the same vector of bytes, so the text that was read is copied into
    // one first.
    const std::vector<std::uint8_t> bytes(read.text.begin(), read.text.end());
    std::string why;
    // Without a backend the built-in reader is used. Either way the target rate is passed along
    // and the reason for a failure comes back in why.
    auto samples =
        decoder ? decoder->decodeClip(bytes, kAudioSampleRate, why) : decodeWav(bytes, kAudioSampleRate, why);
    if (!samples) return fail("cannot load WAV: " + why);
    return AudioClip(std::move(*samples));
}

}  // namespace qf
