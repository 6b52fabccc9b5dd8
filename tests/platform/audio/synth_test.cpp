/*
 * Checks the text form of synthesized sounds and the samples made from it. Parsing tests compare
 * the fields read, or the message on refusal. Synthesis tests do not compare against stored
 * samples: they measure level as RMS and pitch by counting zero crossings, with tolerances that
 * allow for the coarse count. The last test joins both halves, parsing a sound of several steps
 * and measuring each stretch of the result.
 */
#include "platform/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

// Sums in double so that long clips lose little precision, and gives 0 for an empty span instead
// of dividing by zero.
float rms(std::span<const float> s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0f : float(std::sqrt(sum / double(s.size())));
}

// Rising zero crossings per second over [from, to) frames: a rough frequency meter.
float measuredFrequency(std::span<const float> s, size_t from, size_t to) {
    // Looks back one sample, hence the start at from + 1; to must be greater than from. A crossing
    // at the very first frame is missed, so 0.5 s of 1000 Hz counts about 499, which gives 998.
    int rising = 0;
    for (size_t i = from + 1; i < to; ++i) rising += s[i - 1] < 0.0f && s[i] >= 0.0f;
    return float(rising) * kAudioSampleRate / float(to - from);
}

TEST(ParseSynthDesc, ReadsEveryField) {
    std::string err;
    auto d = parseSynthDesc("sine 880->1320 0.15s vol 0.4 attack 0.01", &err);
    ASSERT_TRUE(d) << err;
    EXPECT_EQ(d->wave, Wave::Sine);
    EXPECT_FLOAT_EQ(d->frequency, 880);
    EXPECT_FLOAT_EQ(d->frequencyEnd, 1320);
    EXPECT_FLOAT_EQ(d->duration, 0.15f);
    EXPECT_FLOAT_EQ(d->volume, 0.4f);
    EXPECT_FLOAT_EQ(d->attack, 0.01f);

    // Loose spelling on purpose: outer blanks, a unit on the frequency, spaces around the arrow
    // and times in milliseconds.
    d = parseSynthDesc("  noise 2000hz -> 500 80ms decay 30ms linear seed 7 ", &err);
    ASSERT_TRUE(d) << err;
    EXPECT_EQ(d->wave, Wave::Noise);
    EXPECT_FLOAT_EQ(d->frequency, 2000);
    EXPECT_FLOAT_EQ(d->frequencyEnd, 500);
    EXPECT_FLOAT_EQ(d->duration, 0.08f);
    EXPECT_FLOAT_EQ(d->decay, 0.03f);
    EXPECT_EQ(d->release, Release::Linear);
    EXPECT_EQ(d->seed, 7u);

    // No sweep: the end frequency follows the start.
    d = parseSynthDesc("square 220 1s", &err);
    ASSERT_TRUE(d) << err;
    EXPECT_FLOAT_EQ(d->frequencyEnd, 220);
}

TEST(ParseSynthDesc, ErrorsSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Each text breaks one rule. In the fade case 0.08 + 0.05 = 0.13 s does not fit into 0.1 s;
    // the frequency limit of 24000 is half the sample rate.
    const Case cases[] = {
        {"", "expected a wave name"},
        {"buzz 440 1s", "unknown wave 'buzz'"},
        {"sine abc 1s", "got 'abc'"},
        {"sine 440", "duration with unit s or ms"},
        {"sine 440 0.5", "got '0.5'"},  // a bare number is not a duration
        {"sine 440-> 1s", "end frequency"},
        {"sine 30000 1s", "at most 24000"},
        {"sine 440 0s", "duration must be above 0"},
        {"sine 440 1s vol 2", "within 0..1"},
        {"sine 440 1s vol", "after 'vol', got ''"},
        {"sine 440 1s loud", "unknown option 'loud'"},
        {"sine 440 0.1s attack 0.08 decay 0.05", "longer than the duration"},
        {"sine 440 1s seed -3", "whole number after 'seed'"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(parseSynthDesc(c.text, &err)) << c.text;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.text << " -> " << err;
        EXPECT_NE(err.find(c.text), std::string::npos) << "error should quote the text: " << err;
    }
}

TEST(Synthesize, SineHasExpectedLevelAndPitch) {
    SynthDesc d;
    d.frequency = d.frequencyEnd = 1000;
    d.duration = 0.5f;
    d.volume = 0.5f;
    // Without fades the level is constant over the clip, so the RMS of a plain sine applies: 0.5 /
    // sqrt(2), about 0.354.
    d.attack = d.decay = 0;
    AudioClip clip = AudioClip::synthesize(d);
    ASSERT_EQ(clip.frameCount(), kAudioSampleRate / 2);
    EXPECT_NEAR(rms(clip.samples()), 0.5f / std::sqrt(2.0f), 0.005f);
    EXPECT_NEAR(measuredFrequency(clip.samples(), 0, size_t(clip.frameCount())), 1000, 5);
}

TEST(Synthesize, WaveShapesHaveTheirLevels) {
    // Full-scale RMS of each shape: square 1, triangle and saw 1/sqrt(3).
    const std::pair<Wave, float> cases[] = {
        {Wave::Square, 1.0f}, {Wave::Triangle, 1 / std::sqrt(3.0f)}, {Wave::Saw, 1 / std::sqrt(3.0f)}};
    for (auto [wave, expected] : cases) {
        SynthDesc d;
        d.wave = wave;
        d.frequency = d.frequencyEnd = 500;
        d.duration = 0.2f;
        d.attack = d.decay = 0;
        AudioClip clip = AudioClip::synthesize(d);
        EXPECT_NEAR(rms(clip.samples()), expected, 0.01f) << int(wave);
        // Over 9600 frames one crossing more or less shifts the result by 48000 / 9600 = 5 Hz, so
        // the tolerance of 10 allows for two.
        EXPECT_NEAR(measuredFrequency(clip.samples(), 0, size_t(clip.frameCount())), 500, 10) << int(wave);
    }
}

TEST(Synthesize, SweepRisesAndEnvelopeFades) {
    auto d = parseSynthDesc("sine 500->2000 1s attack 0.1 decay 0.2");
    ASSERT_TRUE(d);
    AudioClip clip = AudioClip::synthesize(*d);
    auto s = clip.samples();
    const size_t tenth = s.size() / 10;
    // Linear sweep: around 20 % the tone is near 800 Hz, around 80 % near 1700 Hz.
    EXPECT_NEAR(measuredFrequency(s, tenth * 3 / 2, tenth * 5 / 2), 800, 40);
    // The window runs from 75 % to 85 % of the clip, centred on 500 + 1500 * 0.8 = 1700 Hz. The
    // fade-out scales the samples but does not move their crossings.
    EXPECT_NEAR(measuredFrequency(s, tenth * 15 / 2, tenth * 17 / 2), 1700, 40);
    // Fade-in starts from silence and the clip ends silent.
    EXPECT_FLOAT_EQ(s.front(), 0.0f);
    EXPECT_FLOAT_EQ(s.back(), 0.0f);
    // Compares the first 20 ms, inside the 0.1 s attack, with a stretch from 40 % to 50 %, where
    // neither fade is at work.
    EXPECT_LT(rms(s.subspan(0, tenth / 5)), rms(s.subspan(tenth * 4, tenth)) * 0.5f);
    EXPECT_LT(rms(s.subspan(s.size() - tenth / 2)), 0.05f);
}

TEST(Synthesize, NoiseIsDeterministicPerSeed) {
    SynthDesc d;
    d.wave = Wave::Noise;
    d.frequency = d.frequencyEnd = 24000;
    d.duration = 0.05f;
    d.attack = d.decay = 0;
    AudioClip a = AudioClip::synthesize(d), b = AudioClip::synthesize(d);
    // Changed only after a and b are made, so those two share a seed and c alone differs.
    d.seed = 99;
    AudioClip c = AudioClip::synthesize(d);
    // Needed before the comparison, which walks b's samples for as long as a has any.
    ASSERT_EQ(a.frameCount(), b.frameCount());
    EXPECT_TRUE(std::equal(a.samples().begin(), a.samples().end(), b.samples().begin()));
    EXPECT_FALSE(std::equal(a.samples().begin(), a.samples().end(), c.samples().begin()));
    // Uniform in [-1, 1): RMS about 1/sqrt(3).
    EXPECT_NEAR(rms(a.samples()), 1 / std::sqrt(3.0f), 0.03f);
}

TEST(SynthSound, StepsFollowEachOtherAndTonesOfAStepSoundTogether) {
    std::string error;
    auto sound = parseSynthSound(
        "sine 1000 0.1s vol 0.3 attack 0 decay 0 ; square 200 0.2s vol 0.2 attack 0 decay 0 + "
        "square 200 0.05s vol 0.2 attack 0 decay 0; sine 500 0.1s vol 0.9 + sine 500 0.1s vol 0.9",
        &error);
    ASSERT_TRUE(sound) << error;
    ASSERT_EQ(sound->tones.size(), 5u);
    // Steps count from 0: a semicolon starts the next one and a plus stays in it, so the five
    // tones belong to steps 0, 1, 1, 2 and 2.
    EXPECT_EQ(sound->tones[2].step, 1);
    EXPECT_EQ(sound->tones[4].step, 2);
    const AudioClip clip = AudioClip::synthesize(*sound);
    const auto s = clip.samples();
    const size_t step = kAudioSampleRate / 10;
    // A step is as long as its longest tone: 0.1 s, 0.2 s, then 0.1 s.
    ASSERT_EQ(clip.frameCount(), int(4 * step));
    EXPECT_NEAR(measuredFrequency(s, 0, step), 1000, 10);
    // Both squares last through the first 0.05 s of their step. With equal pitch and phase they
    // add up to 0.2 + 0.2 = 0.4.
    EXPECT_NEAR(rms(s.subspan(step, step / 2)), 0.4f, 0.01f) << "two squares together";
    EXPECT_NEAR(rms(s.subspan(step + step / 2, step / 2 + step)), 0.2f, 0.01f) << "the longer one alone";
    float peak = 0;
    for (float v : s.subspan(3 * step)) peak = std::max(peak, std::fabs(v));
    // Each tone peaks at 0.9, so the sum would reach 1.8 without the limit.
    EXPECT_FLOAT_EQ(peak, 1.0f) << "two loud tones are limited, not wrapped";

    EXPECT_FALSE(parseSynthSound("sine 440 0.1s + purr 3 0.1s", &error));
    EXPECT_NE(error.find("unknown wave 'purr'"), std::string::npos) << error;
    // The semicolon promises another step, so an empty one after it is refused rather than
    // ignored.
    EXPECT_FALSE(parseSynthSound("sine 440 0.1s ;", &error));
    EXPECT_NE(error.find("expected a wave name"), std::string::npos) << error;
}

}  // namespace
}  // namespace qf
