/*
 * Tests the mixer by calling mix and advance by hand, so that sample values and the ends of voices
 * are exact and need neither device nor clock. Most clips are ramps, whose sample values show
 * which position a voice has read. The WAV tests write small files and load them back as mono
 * clips. The last test puts a device on top of a mixer and lets its audio thread do the pulling.
 */
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace qf {
namespace {

// Sample i is i / frames, so a value tells its own position: ramp(8) runs 0, 0.125 and so on up to
// 0.875.
AudioClip ramp(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = float(i) / float(frames);
    return AudioClip(std::move(s));
}

TEST(AudioMixer, WritesEveryChannelScaledByVoiceAndListener) {
    AudioMixer mixer;
    AudioClip clip = ramp(8);
    mixer.setListenerVolume(0.5f);
    VoiceId id = mixer.play(clip, 0.8f, 1.0f);
    // Id 0 is what play returns when it refuses a clip, so a real voice never has it.
    ASSERT_NE(id, 0u);

    std::vector<float> out(10 * 2, 99.0f);  // stale data must be overwritten
    mixer.mix(out.data(), 10, 2);
    for (int f = 0; f < 10; ++f) {
        // Voice and listener volume multiply: 0.8 * 0.5 = 0.4. The clip has 8 frames, so the last
        // two of the 10 must be written as silence.
        float expected = f < 8 ? clip.samples()[size_t(f)] * 0.4f : 0.0f;
        EXPECT_FLOAT_EQ(out[size_t(f) * 2], expected) << f;
        EXPECT_FLOAT_EQ(out[size_t(f) * 2 + 1], expected) << f;
    }
    EXPECT_FALSE(mixer.isPlaying(id));
}

TEST(AudioMixer, VoiceSpansSeveralBuffersAndPitchShortensIt) {
    AudioMixer mixer;
    AudioClip clip = ramp(100);
    VoiceId normal = mixer.play(clip);
    VoiceId fast = mixer.play(clip, 1.0f, 2.0f);
    std::vector<float> out(30);
    mixer.mix(out.data(), 30, 1);  // 30 frames in: the fast voice has read 60
    mixer.mix(out.data(), 30, 1);
    // After 60 frames the normal voice still has 40 to go, while the fast one would stand at 120,
    // past the end of its 100 samples.
    EXPECT_TRUE(mixer.isPlaying(normal));
    EXPECT_FALSE(mixer.isPlaying(fast));
    // Only the normal voice is left, continuing where the previous buffer stopped.
    mixer.mix(out.data(), 30, 1);
    EXPECT_FLOAT_EQ(out[0], clip.samples()[60]);
    mixer.mix(out.data(), 30, 1);
    EXPECT_FALSE(mixer.isPlaying(normal));
    EXPECT_EQ(mixer.playingCount(), 0);
}

// Pitched voices read where a running sum of pitches would put them, to the sample; advancing
// without mixing ends them on the same frame as mixing.
TEST(AudioMixer, PitchedVoicesReadWhereSummedStepsWouldAndAdvanceEndsThemAlike) {
    const AudioClip clip = ramp(997);
    // One pitch below 1, one equal to it, two above, and one so slow that the same pair of samples
    // is read for many frames.
    for (const float pitch : {0.7f, 1.0f, 1.37f, 3.1f, 0.013f}) {
        AudioMixer mixed, advanced;
        const VoiceId a = mixed.play(clip, 1.0f, pitch), b = advanced.play(clip, 1.0f, pitch);
        // The 997 samples are not a multiple of 37, so at pitch 1 the voice ends inside a buffer
        // and not on its edge.
        std::vector<float> out(37);
        double position = 0;  // the running sum
        const double last = 996;
        // The cap only stops a voice that never ends: the slowest pitch needs about 996 / 0.013 =
        // 76600 frames, or some 2070 chunks.
        for (int chunk = 0; mixed.isPlaying(a) && chunk < 10000; ++chunk) {
            mixed.mix(out.data(), 37, 1);
            advanced.advance(37);
            for (int f = 0; f < 37; ++f) {
                float expected = 0;
                // Past the last sample the sum stops growing and silence is expected for the rest
                // of the buffer.
                if (position <= last) {
                    const auto i = static_cast<size_t>(position);
                    const float frac = static_cast<float>(position - static_cast<double>(i));
                    // Reads between two neighbours: at position 1.4 the result lies 0.4 of the way
                    // from sample 1 to sample 2. The last sample has no right neighbour and stands
                    // in for it.
                    const float x = clip.samples()[i], y = i + 1 < 997 ? clip.samples()[i + 1] : x;
                    expected = x + (y - x) * frac;
                    position += pitch;
                }
                // Compared exactly, with no tolerance, so a change in the mixer's order of
                // arithmetic can fail here even if it is inaudible.
                ASSERT_EQ(out[size_t(f)], expected) << "pitch " << pitch << " chunk " << chunk << " frame " << f;
            }
            ASSERT_EQ(advanced.isPlaying(b), mixed.isPlaying(a)) << "pitch " << pitch << " chunk " << chunk;
        }
        // Shows that the loop ended because the clip was used up, not because the voice stopped
        // early.
        EXPECT_GT(position, last);
    }
}

TEST(AudioMixer, StealsTheOldestVoiceWhenFull) {
    AudioMixer mixer;
    AudioClip clip = ramp(1000);
    std::vector<VoiceId> ids;
    // Two more voices than there is room for, so the two oldest, ids 0 and 1, have to give way.
    for (int i = 0; i < AudioMixer::kMaxVoices + 2; ++i) ids.push_back(mixer.play(clip));
    EXPECT_EQ(mixer.playingCount(), AudioMixer::kMaxVoices);
    EXPECT_FALSE(mixer.isPlaying(ids[0]));
    EXPECT_FALSE(mixer.isPlaying(ids[1]));
    for (size_t i = 2; i < ids.size(); ++i) EXPECT_TRUE(mixer.isPlaying(ids[i])) << i;

    mixer.stop(ids[5]);
    EXPECT_FALSE(mixer.isPlaying(ids[5]));
    VoiceId again = mixer.play(clip);  // takes the freed slot, nothing else is stolen
    // Voice 2 is now the oldest and would be the next one stolen if the freed slot were
    // overlooked.
    EXPECT_TRUE(mixer.isPlaying(ids[2]));
    EXPECT_TRUE(mixer.isPlaying(again));
}

TEST(AudioMixer, RefusesWhatCannotPlayAndClampsVolumes) {
    AudioMixer mixer;
    EXPECT_EQ(mixer.play(AudioClip{}), 0u);
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, 0.0f), 0u);
    EXPECT_EQ(mixer.play(ramp(10), 1.0f, -1.0f), 0u);

    mixer.setListenerVolume(3.0f);
    EXPECT_FLOAT_EQ(mixer.listenerVolume(), 1.0f);
    mixer.setListenerVolume(-1.0f);
    EXPECT_FLOAT_EQ(mixer.listenerVolume(), 0.0f);

    // Muted: silent, yet the voice still runs out on time.
    VoiceId id = mixer.play(AudioClip(std::vector<float>(16, 1.0f)));
    std::vector<float> out(16);
    mixer.mix(out.data(), 16, 1);
    for (float v : out) EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(mixer.isPlaying(id));

    // Loud voices add up and are clipped to full scale.
    mixer.setListenerVolume(1.0f);
    for (int i = 0; i < 3; ++i) mixer.play(AudioClip(std::vector<float>(4, 0.6f)));
    mixer.mix(out.data(), 4, 1);
    // Three voices at 0.6 sum to 1.8, which is held at 1.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(AudioMixer, VoiceKeepsItsSamplesAfterTheClipIsGone) {
    AudioMixer mixer;
    {
        AudioClip temporary(std::vector<float>(8, 0.25f));
        // The clip dies at the closing brace, before the first mix, so the voice must hold the
        // samples itself. Other tests rely on this when they play temporaries.
        mixer.play(temporary);
    }
    std::vector<float> out(8);
    mixer.mix(out.data(), 8, 1);
    EXPECT_FLOAT_EQ(out[7], 0.25f);
}

// ---- WAV loading ----

void writeWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    // Size of all that follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

class WavFile : public ::testing::Test {
protected:
    // The process id keeps test runs going on at the same time from writing to one another's file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("qf_audio_test_" + std::to_string(::getpid()) + ".wav")).string();
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(WavFile, ConvertsStereo24kToMono48k) {
    // Left +0.5, right -0.25 of full scale: the mono mix is their average, 0.125.
    std::vector<int16_t> s;
    for (int i = 0; i < 2400; ++i) {
        s.push_back(16384);
        s.push_back(-8192);
    }
    writeWav(path, 24000, 2, s);
    std::string err;
    auto clip = AudioClip::loadWav(path, &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_NEAR(clip->duration(), 0.1f, 0.002f);
    // Taken from the middle, away from the ends, where resampling can disturb the level.
    EXPECT_NEAR(clip->samples()[size_t(clip->frameCount() / 2)], 0.125f, 0.002f);
}

TEST_F(WavFile, FailuresNameTheFile) {
    std::string err;
    EXPECT_FALSE(AudioClip::loadWav(path, &err));  // does not exist yet
    EXPECT_NE(err.find(path), std::string::npos) << err;

    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(path) << "not a wave file at all";
    // Cleared so that the first failure's message cannot satisfy the second check.
    err.clear();
    EXPECT_FALSE(AudioClip::loadWav(path, &err));
    EXPECT_NE(err.find(path), std::string::npos) << err;
}

// ---- device ----

TEST(AudioDevice, DummyDriverPullsFromTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    // Works on the mixer declared above it, which therefore outlives it.
    AudioDevice device(mixer);
    const std::unique_ptr<Backend> platform = makePlatformBackend();
    std::string err;
    ASSERT_TRUE(device.open(*platform, &err)) << err;

    auto desc = parseSynthDesc("sine 440 30ms");
    ASSERT_TRUE(desc);
    VoiceId id = device.play(AudioClip::synthesize(*desc), 0.5f);
    ASSERT_TRUE(device.isPlaying(id));
    // The audio thread must drain the 30 ms clip; allow generous slack for a loaded machine.
    for (int waited = 0; waited < 2000 && device.isPlaying(id); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(device.isPlaying(id));

    device.setListenerVolume(0.0f);
    EXPECT_FLOAT_EQ(device.listenerVolume(), 0.0f);
    // Closed by hand while the platform still exists: locals are destroyed in reverse order, so
    // platform goes before device.
    device.close();
    EXPECT_FALSE(device.isOpen());
    // Closed, the same calls still reach the mixer.
    device.setListenerVolume(1.0f);
    EXPECT_FLOAT_EQ(mixer.listenerVolume(), 1.0f);
}

}  // namespace
}  // namespace qf
