/*
 * Drives audio sources through a real world and scene library, from JSON text down to the voices
 * in the mixer. The fixture steps frames of a fixed length, so the moment a sound ends is counted
 * in frames, not in clock time. The device test is the exception: it runs no frames and waits for
 * the audio thread to use the sound up. Other tests load WAV and game sounds as assets and check
 * their samples, or the message when one is refused.
 */
#include "platform/audio/audio_components.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/backend.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;  // 800 mixer frames: a 0.1 s sound lasts six frames

class AudioScene : public ::testing::Test {
protected:
    AudioScene()
        : library(world, ProjectSettings{}, std::filesystem::path(QF_SOURCE_DIR) / "tests/platform/audio/data") {}
    void SetUp() override {
        registerAudioTypes();
        world.addSystem(&audioSystem(world));
    }

    // Takes fields as a whole JSON object, braces included, and splices it into a scene with one
    // object. The reference points into the world, so it is good only while that object lives.
    AudioSource& loadSource(const std::string& fields) {
        library.loadSceneText(
            R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "fields": )" + fields + "}]}]}",
            "test.json");
        return *world.find("/Speaker")->component<AudioSource>();
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }

    // Declared before the library, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    World world;
    SceneLibrary library;
};

// The sound is 4800 mixer frames long. Five world frames use up 5 * 800 = 4000, so it still plays;
// the sixth reaches 4800 and ends it.
TEST_F(AudioScene, SourcePlaysOnStartUntilItsSoundEnds) {
    AudioSource& source = loadSource(R"({"clip": "sounds/beep.json", "playOnStart": true})");
    ASSERT_NE(source.clip->clip(), nullptr);
    EXPECT_NEAR(source.clip->clip()->duration(), 0.1f, 1e-6f);

    runFrames(5);
    EXPECT_TRUE(source.isPlaying());
    runFrames(1);
    EXPECT_FALSE(source.isPlaying());

    // Pitch 2 plays twice as fast; playing again restarts rather than adding a voice.
    source.pitch = 2;
    source.play();
    source.play();
    EXPECT_EQ(audioMixer(world).playingCount(), 1);
    // At pitch 2 each world frame uses up 1600 samples: 3200 of the 4800 after two frames, the
    // rest in the third.
    runFrames(2);
    EXPECT_TRUE(source.isPlaying());
    runFrames(1);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioScene, SwitchingTheObjectOffSilencesItsSource) {
    AudioSource& source = loadSource(R"({"clip": "sounds/beep.json"})");
    runFrames(1);
    EXPECT_FALSE(source.isPlaying()) << "no playOnStart";
    source.play();
    EXPECT_TRUE(source.isPlaying());
    // No frame runs between the switch and the checks, so the voice has to leave the mixer at once
    // rather than at the next update.
    source.object().setActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(audioMixer(world).playingCount(), 0);
}

// Writes a mono 16-bit 48 kHz file whose samples are all 8192, which is 8192 / 32768 = 0.25 of
// full scale. Integers go out in memory order, which matches the format on a little-endian host.
void writeWav(const std::filesystem::path& path, int frames) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(frames * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    const std::vector<int16_t> samples(static_cast<size_t>(frames), 8192);
    f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
}

TEST_F(AudioScene, WavSoundsComeFromTheSoundFolder) {
    const auto folder = std::filesystem::temp_directory_path() / ("qf_sounds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "sounds");
    writeWav(folder / "sounds/blip.wav", 2400);
    // Set before the asset loads: the JSON comes from the library's data folder, but the WAV it
    // names is looked up here.
    setSoundFolder(world, folder);
    const auto& sound = static_cast<Sound&>(library.assetFile("sounds/wav.json"));
    // Removed before the checks, so they also show that the samples were read into memory during
    // the load.
    std::filesystem::remove_all(folder);
    ASSERT_NE(sound.clip(), nullptr);
    EXPECT_NEAR(sound.clip()->duration(), 0.05f, 1e-6f);
    EXPECT_NEAR(sound.clip()->samples()[100], 0.25f, 1e-3f);
}

TEST_F(AudioScene, BadSoundsNameTheirFile) {
    struct Case {
        const char* asset;
        const char* expected;
    };
    const Case cases[] = {
        {"sounds/both.json", "exactly one of \"file\""},
        {"sounds/bad_synth.json", "fields.synth: "},
        {"sounds/missing_wav.json", "nowhere.wav"},
    };
    for (const Case& c : cases) {
        try {
            library.assetFile(c.asset);
            ADD_FAILURE() << "accepted " << c.asset;
        } catch (const DataError& e) {
            const std::string m = e.what();
            // Searching backwards from position 0 can match only at the start, so the message has
            // to begin with the asset's path.
            EXPECT_EQ(m.rfind(c.asset, 0), 0u) << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        }
    }
}

TEST(ListenerVolume, SetsAndClamps) {
    World world;
    for (const auto& [set, got] : {std::pair{0.25f, 0.25f}, {0.0f, 0.0f}, {3.0f, 1.0f}, {-1.0f, 0.0f}}) {
        setListenerVolume(world, set);
        EXPECT_FLOAT_EQ(listenerVolume(world), got) << "set " << set;
    }
}

TEST_F(AudioScene, DummyDeviceDrainsASourceOnItsThread) {
    // Has to be set before the device opens, since SDL reads it when it picks an audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::unique_ptr<Backend> platform = makePlatformBackend();
    std::string error;
    ASSERT_TRUE(openAudioDevice(audioOutput(world), *platform, error)) << error;
    EXPECT_TRUE(audioDeviceOpen(world));
    setListenerVolume(world, 0.5f);
    EXPECT_FLOAT_EQ(listenerVolume(world), 0.5f);

    AudioSource& source = loadSource(R"({"clip": "sounds/beep.json"})");
    source.play();
    ASSERT_TRUE(source.isPlaying());
    // Polls every 5 ms for about 3 s at least. No world frame runs here, so the voice can end only
    // through the device's own pulling.
    for (int waited = 0; waited < 3000 && source.isPlaying(); waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(source.isPlaying()) << "the audio thread drains the sound";

    closeAudioDevice(world);
    EXPECT_FALSE(audioDeviceOpen(world));
    EXPECT_FLOAT_EQ(listenerVolume(world), 0.5f) << "the mixer keeps its state without a device";
}

// The game's own sounds: each loads, is short, loud enough to hear over play and not
// clipped, and fades out rather than stopping with a click.
TEST(GameSounds, AreShortAudibleAndEndSoftly) {
    registerAudioTypes();
    World world;
    SceneLibrary library(world, ProjectSettings{}, QF_SOURCE_DIR);
    int seen = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(QF_SOURCE_DIR) / "scenes/sounds")) {
        const std::string file = "scenes/sounds/" + entry.path().filename().string();
        SCOPED_TRACE(file);
        const auto& sound = dynamic_cast<const Sound&>(library.assetFile(file));
        ASSERT_NE(sound.clip(), nullptr);
        const auto s = sound.clip()->samples();
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(sound.clip()->duration(), 0.02f);
        EXPECT_LT(sound.clip()->duration(), 1.0f);
        EXPECT_GT(peak, 0.25f);
        EXPECT_LT(peak, 0.95f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        ++seen;
    }
    // Adding or removing a game sound means changing this count and the template below together.
    EXPECT_EQ(seen, 11);
    // The template of sources that a sound manager names holds every one of them.
    const SceneObject& sources = library.templateFile("scenes/templates/sound_sources.json");
    EXPECT_EQ(static_cast<int>(sources.children().size()), seen);
    for (const SceneObject* c : sources.children())
        EXPECT_TRUE(c->component<AudioSource>()->clip.isLive()) << c->name();
}

}  // namespace
}  // namespace qf
