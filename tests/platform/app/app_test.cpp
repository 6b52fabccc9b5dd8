// The command line and the state dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../support/temp_folder.hpp"
#include "../scene/scene_fixture.hpp"
#include "platform/app/dump.hpp"
#include "platform/app/engine.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/options.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/input/input_state.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/render_components.hpp"

namespace qf {
namespace {

// Puts the program name in front, as in a real argv, and returns the options. The list is taken by
// value, so the caller's own stays unchanged.
AppOptions parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "quillfen");
    auto r = parseCommandLine(static_cast<int>(args.size()), args.data());
    // The streamed text is evaluated only when the check fails, which is when the variant holds
    // the error string. After such a failure the get below throws and ends the test.
    EXPECT_TRUE(std::holds_alternative<AppOptions>(r)) << std::get<std::string>(r);
    return std::get<AppOptions>(r);
}

// The clock reading is passed to sessionSeed as an argument, so the test can use a fixed 777 and
// see exactly when it is chosen.
TEST(CommandLine, OnlyAWindowThatReplaysNothingTakesItsSeedFromTheClock) {
    struct Case {
        std::vector<const char*> args;
        uint64_t seed;
    } const cases[] = {
        {{}, 777},             // a player's launch
        {{"--seed", "5"}, 5},  // given: always that one
        {{"--headless"}, 1},   // headless runs repeat
        {{"--headless", "--seed", "5"}, 5},
        {{"--input", "in.txt"}, 1},  // a replay in a window plays as recorded
        {{"--fixed-step"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionSeed(parsed(c.args), 777), c.seed) << (c.args.empty() ? "" : c.args[0]);
}

TEST(CommandLine, ReadsEveryOption) {
    // Options and values run on across the rows: --headless takes no value, so from there on a
    // value may stand on the row below its option, as "30" does for --frames.
    const AppOptions o = parsed({"--scene",    "2",
                                 "--headless", "--frames",
                                 "30",         "--seed",
                                 "9",          "--input",
                                 "in.txt",     "--record",
                                 "rec.txt",    "--prefs",
                                 "p.txt",      "--analytics",
                                 "a.jsonl",    "--dump",
                                 "-",          "--screen",
                                 "720x1280",   "--screenshot",
                                 "s.png",      "--screenshot-frame",
                                 "4"});
    // The scene stays text even when it looks like a number.
    EXPECT_EQ(o.scene, "2");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.input, "in.txt");
    EXPECT_EQ(o.record, "rec.txt");
    EXPECT_EQ(o.prefs, "p.txt");
    EXPECT_EQ(o.analytics, "a.jsonl");
    EXPECT_EQ(o.dump, "-");
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.screenshotFrame, 4);
}

TEST(CommandLine, HeadlessDefaultsToSixHundredFramesAndScreenshotsTheLast) {
    // Frames count from 0, so the last of the default 600 is 599.
    const AppOptions o = parsed({"--headless", "--screenshot", "s.png"});
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.screenshotFrame, 599);
}

TEST(CommandLine, RejectsBadArgumentsWithAReason) {
    // Each message is a fragment that must occur in the error. A missing value and an unusable one
    // give the same complaint. In the last case frame 10 is refused because ten frames are
    // numbered 0 to 9.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "-3"}, "--frames needs"},
        {{"--frames", "ten"}, "--frames needs"},
        {{"--screen", "540"}, "--screen needs WxH"},
        {{"--screen", "1x99999"}, "--screen needs WxH"},
        {{"--seed", "x"}, "--seed needs"},
        {{"--scene", ""}, "non-empty"},
        {{"--wat"}, "unknown argument '--wat'"},
        {{"--headless", "--frames", "10", "--screenshot", "s.png", "--screenshot-frame", "10"},
         "not among the 10 frames"},
    };
    for (const auto& [args, message] : cases) {
        // The array holds plain pointers into the case table, which outlives the call.
        std::vector<const char*> argv{"quillfen"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << args[0];
        EXPECT_NE(std::get<std::string>(r).find(message), std::string::npos) << std::get<std::string>(r);
    }
    // A huge or binary argument is quoted short, so the message stays one readable line.
    const std::string huge = "--" + std::string(100000, 'x') + '\n';
    const char* hugeArgv[] = {"quillfen", huge.c_str()};
    const auto r = parseCommandLine(2, hugeArgv);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    // The argument alone has over 100000 characters, so this bound holds only if the message
    // shortens it.
    EXPECT_LT(std::get<std::string>(r).size(), 120u) << std::get<std::string>(r);
    EXPECT_EQ(std::get<std::string>(r).find('\n'), std::string::npos);
}

// Adds nothing to SceneTest; it gives these tests their own suite name while library, world and
// runFrames come from the base.
class DumpTest : public scenetest::SceneTest {};

// The counting scene runs a second and its dump has the documented shape with every
// declared field's value.
TEST_F(DumpTest, CountingSceneDumpsItsState) {
    library.loadSceneFile("counting_scene.json");
    runFrames(60);
    PreferenceStore store;
    store.setInt("level", 3);
    DumpExtras extras;
    // The extras refer to the store by pointer, so it has to live until dumpState returns.
    extras.store = &store;
    extras.haptics = {HapticPattern::Success, HapticPattern::RigidImpact};
    const auto j = nlohmann::json::parse(dumpState(world, extras));

    EXPECT_EQ(j["frame"], 60);
    EXPECT_EQ(j["scene"], "Counting");
    EXPECT_EQ(j["store"]["level"], 3);
    // The dump uses its own short names: RigidImpact is written as "rigid".
    EXPECT_EQ(j["haptics"], nlohmann::json::array({"success", "rigid"}));
    EXPECT_TRUE(j["analytics"].is_array());

    const auto& objects = j["objects"];
    // Looks an object up by its path rather than its position in the list. A miss is recorded as a
    // failure and yields a null value, because a lambda that returns a value cannot use a fatal
    // assertion.
    auto object = [&](const std::string& path) {
        for (const auto& o : objects)
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no " << path << " in the dump";
        return nlohmann::json{};
    };
    const auto clock = object("/Clock");
    EXPECT_EQ(clock["layer"], 5);
    EXPECT_EQ(clock["tag"], "Player");
    EXPECT_EQ(clock["active"], true);
    EXPECT_EQ(clock["position"].size(), 3u);
    EXPECT_EQ(clock["components"][0]["type"], "FrameCounter");
    EXPECT_EQ(clock["components"][0]["enabled"], true);
    EXPECT_EQ(clock["components"][0]["fields"]["step"], 2);
    // The counter adds its step each frame: 60 frames of 2 make 120.
    EXPECT_EQ(clock["components"][0]["fields"]["frames"], 120);

    const auto deaf = object("/DeafEar");
    // An object's own flag and its state within the hierarchy are separate entries; here both are
    // false.
    EXPECT_EQ(deaf["active"], false);
    EXPECT_EQ(deaf["activeInHierarchy"], false);
    EXPECT_EQ(object("/Bell")["components"][0]["fields"]["rings"], 20);
}

// What play changes in engine components shows in the dump: a body's velocity, an emitter's
// playing and particles, how often a source started, a renderer's own colour, the volume.
TEST(EngineDump, RunTimeStateOfEngineComponents) {
    registerEngineTypes();
    testing_support::TempFolder data;
    // An ofstream does not create missing folders, so the folder has to exist before the clip is
    // written.
    std::filesystem::create_directories(data.path() / "scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // scene that names it is loaded.
    std::ofstream(data.path() / "scenes/beep.json") << R"({"type": "Sound", "fields": {"synth": "sine 880 0.05s"}})";
    // Declaration order matters: locals are destroyed in reverse, so the library and the systems
    // go before the world they were given, and the world goes before the engine whose services it
    // uses.
    Engine engine(nullptr);
    World world(engine.services());
    InputState input;
    world.setInput(&input);
    EngineSystems systems(engine, world, ProjectSettings{}, data.path(), {540, 960}, false);
    SceneLibrary library(world, ProjectSettings{}, data.path());
    library.loadSceneText(R"({"objects": [
        {"name": "Ball", "position": [0, 10, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
        {"name": "Sparks", "components": [{"type": "ParticleEmitter", "fields": {
            "count": 7, "lifetimeMin": 5, "lifetimeMax": 5, "playOnStart": true}}]},
        {"name": "Idle", "components": [{"type": "ParticleEmitter"}]},
        {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "scenes/beep.json"}}]},
        {"name": "Block", "components": [{"type": "MeshRenderer"}]}]})",
                          "engine.json");
    // This frame and the 29 below make 30, half a second of simulated time.
    world.runFrame(1.0f / 60);
    // Plays through the operation name rather than a direct call. The repeated starts fall within
    // one frame, and each must count.
    for (int i = 0; i < 3; ++i) invokeOperation(*world.find("/Speaker")->component<AudioSource>(), "Play");
    // Changes the colour at run time, so the dump has to read the renderer's current material and
    // not the loaded scene.
    world.find("/Block")->component<MeshRenderer>()->material().baseColor = {0, 0.5f, 1, 1};
    for (int i = 0; i < 29; ++i) world.runFrame(1.0f / 60);
    DumpExtras extras;
    // Zero is a real setting here and must appear in the dump like any other volume.
    extras.listenerVolume = 0;
    const auto j = nlohmann::json::parse(dumpState(world, extras));

    // Finds the fields of one component by object path and type, so the checks do not depend on
    // the order of components.
    auto fields = [&](const std::string& path, const std::string& type) {
        for (const auto& o : j["objects"])
            if (o["path"] == path)
                for (const auto& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " on " << path;
        return nlohmann::json{};
    };
    const float fallen = fields("/Ball", "RigidBody")["velocity"][1];
    // Speed is g * t = 9.81 * 0.5, about 4.9 downwards. One frame adds about 0.16, so the
    // tolerance allows for a body that starts falling a frame late.
    EXPECT_NEAR(fallen, -9.81f * 0.5f, 0.2f) << "half a second of falling";
    EXPECT_EQ(fields("/Sparks", "ParticleEmitter")["playing"], true);
    // All seven are still alive, since each lives 5 s and only half a second has passed.
    EXPECT_EQ(fields("/Sparks", "ParticleEmitter")["particleCount"], 7);
    EXPECT_EQ(fields("/Idle", "ParticleEmitter")["playing"], false);
    // Without playOnStart the emitter stays idle but is still listed, with zero particles.
    EXPECT_EQ(fields("/Idle", "ParticleEmitter")["particleCount"], 0);
    EXPECT_EQ(fields("/Speaker", "AudioSource")["plays"], 3);
    // These components are exact in binary floating point, so they can be compared without a
    // tolerance.
    EXPECT_EQ(fields("/Block", "MeshRenderer")["materialColour"], nlohmann::json::parse("[0, 0.5, 1, 1]"));
    EXPECT_EQ(j["listenerVolume"], 0);
}

}  // namespace
}  // namespace qf
