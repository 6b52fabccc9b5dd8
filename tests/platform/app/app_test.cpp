// The command line and the state dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../scene/scene_fixture.hpp"
#include "platform/app/dump.hpp"
#include "platform/app/options.hpp"

namespace qf {
namespace {

AppOptions parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "quillfen");
    auto r = parseCommandLine(static_cast<int>(args.size()), args.data());
    EXPECT_TRUE(std::holds_alternative<AppOptions>(r)) << std::get<std::string>(r);
    return std::get<AppOptions>(r);
}

TEST(CommandLine, ReadsEveryOption) {
    const AppOptions o = parsed({"--scene", "2", "--headless", "--frames", "30", "--seed", "9", "--input", "in.txt",
                                 "--record", "rec.txt", "--prefs", "p.txt", "--analytics", "a.jsonl", "--dump", "-",
                                 "--screen", "720x1280", "--screenshot", "s.png", "--screenshot-frame", "4"});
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
    const AppOptions o = parsed({"--headless", "--screenshot", "s.png"});
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.screenshotFrame, 599);
}

TEST(CommandLine, RejectsBadArgumentsWithAReason) {
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "-3"}, "--frames needs"},
        {{"--frames", "ten"}, "--frames needs"},
        {{"--screen", "540"}, "--screen needs WxH"},
        {{"--screen", "1x99999"}, "--screen needs WxH"},
        {{"--seed", "x"}, "--seed needs"},
        {{"--scene", ""}, "non-empty"},
        {{"--wat"}, "unknown argument '--wat'"},
        {{"--headless", "--frames", "10", "--screenshot", "s.png", "--screenshot-frame", "10"}, "not among the 10 frames"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<const char*> argv{"quillfen"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << args[0];
        EXPECT_NE(std::get<std::string>(r).find(message), std::string::npos) << std::get<std::string>(r);
    }
}

class DumpTest : public scenetest::SceneTest {};

// The counting scene runs a second and its dump has the documented shape with every
// declared field's value.
TEST_F(DumpTest, CountingSceneDumpsItsState) {
    library.loadSceneFile("counting_scene.json");
    runFrames(60);
    PreferenceStore store;
    store.setInt("level", 3);
    DumpExtras extras;
    extras.store = &store;
    extras.haptics = {HapticPattern::Success, HapticPattern::RigidImpact};
    const auto j = nlohmann::json::parse(dumpState(world, extras));

    EXPECT_EQ(j["frame"], 60);
    EXPECT_EQ(j["scene"], "Counting");
    EXPECT_EQ(j["store"]["level"], 3);
    EXPECT_EQ(j["haptics"], nlohmann::json::array({"success", "rigid"}));
    EXPECT_TRUE(j["analytics"].is_array());

    const auto& objects = j["objects"];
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
    EXPECT_EQ(clock["components"][0]["fields"]["frames"], 120);

    const auto deaf = object("/DeafEar");
    EXPECT_EQ(deaf["active"], false);
    EXPECT_EQ(deaf["activeInHierarchy"], false);
    EXPECT_EQ(object("/Bell")["components"][0]["fields"]["rings"], 20);
}

}  // namespace
}  // namespace qf
