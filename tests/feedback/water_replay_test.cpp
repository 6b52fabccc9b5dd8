// The built game plays the water components headless from recorded input; its dump shows
// where each jet ends, its segments and hit effects, the dissolve, the bob and the look-at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class WaterReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quillfen-water-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    json run(const std::string& scene, const std::string& timeline, int frames) {
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene " + scene +
                                    " --data " + QF_SOURCE_DIR + " --input " + QF_SOURCE_DIR + "/tests/feedback/data/" +
                                    timeline + " --frames " + std::to_string(frames) + " --dump - --prefs " +
                                    (dir / "prefs.txt").string() + " --analytics " + (dir / "analytics.jsonl").string() +
                                    " 2>" + (dir / "stderr.txt").string();
        std::string out;
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            status = pclose(pipe);
        }
        EXPECT_EQ(status, 0) << command;
        return json::parse(out, nullptr, false);
    }
    json effects(int frames) { return run("tests/feedback/data/water_effects.json", "water.txt", frames); }

    static const json* object(const json& dump, const std::string& path) {
        for (const json& o : dump["objects"])
            if (o["path"] == path) return &o;
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }
    static json fields(const json& dump, const std::string& path, const std::string& type) {
        if (const json* o = object(dump, path))
            for (const json& c : (*o)["components"])
                if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " at " << path;
        return json::object();
    }
    static float at(const json& dump, const std::string& path, int axis) {
        const json* o = object(dump, path);
        return o ? (*o)["position"][static_cast<std::size_t>(axis)].get<float>() : NAN;
    }

    fs::path dir;
};

TEST_F(WaterReplay, JetsEndAtFullLengthOrOnTheWall) {
    const json dump = effects(40);
    ASSERT_TRUE(dump.is_object());

    const json open = fields(dump, "/Open", "WaterLaser");
    EXPECT_EQ(open["particleCount"], 5);
    ASSERT_EQ(open["particlesPositions"].size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(open["particlesPositions"][i], json::array({0.0, 0.0, 2.0 * i})) << i;
    EXPECT_EQ(open["distance"], 10.0);
    EXPECT_EQ(open["endPoint"], json::array({0.0, 5.0, 10.0, 0.0}));
    EXPECT_EQ(fields(dump, "/Open", "ParticleEmitter")["particleCount"], 5);
    // Nothing in reach: the hit effect waits at the jet's end with its emitters stopped.
    EXPECT_FLOAT_EQ(at(dump, "/OpenHit", 2), 10);
    EXPECT_EQ(fields(dump, "/OpenHit", "ParticleEmitter")["playing"], false);
    EXPECT_EQ(fields(dump, "/OpenHit/Drops", "ParticleEmitter")["playing"], false);

    const json walled = fields(dump, "/Walled", "WaterLaser");
    EXPECT_EQ(walled["particleCount"], 2);
    EXPECT_NEAR(walled["distance"].get<float>(), 3, 1e-4);
    EXPECT_NEAR(walled["endPoint"][2].get<float>(), 3, 1e-4);
    // Just off the wall's face, on the jet's side, and playing with the flash.
    EXPECT_NEAR(at(dump, "/WallHit", 2), 2.8f, 1e-4);
    EXPECT_NEAR(at(dump, "/WallHit", 0), 20, 1e-4);
    EXPECT_EQ(fields(dump, "/WallHit", "ParticleEmitter")["playing"], true);
    EXPECT_EQ(fields(dump, "/WallFlash", "ParticleEmitter")["playing"], true);
    // The jet's object and its children are moved to the "Player" layer.
    EXPECT_EQ((*object(dump, "/Walled"))["layer"], 10);
}

TEST_F(WaterReplay, TheGivenUpJetKeepsItsShapeAndDissolvesWithTime) {
    const json early = effects(60), late = effects(120);
    const json a = fields(early, "/Dissolving", "WaterLaser"), b = fields(late, "/Dissolving", "WaterLaser");
    EXPECT_EQ(a["startDissovle"], true);
    EXPECT_EQ(a["UpdateSaver"], true);
    EXPECT_EQ(b["particleCount"], a["particleCount"]);
    // Half a second in, then five units a second.
    EXPECT_NEAR(a["dissolve"].get<float>(), 5 * 0.5f, 0.1f);
    EXPECT_NEAR(b["dissolve"].get<float>(), 5 * 1.5f, 0.1f);
    EXPECT_NEAR(b["dissovleTimer"].get<float>() - a["dissovleTimer"].get<float>(), 1.0f, 1e-3);
}

TEST_F(WaterReplay, CratesBobOutOfPhaseAndTheLookAtSettles) {
    const json d30 = effects(30), d400 = effects(400), d460 = effects(460);
    // Two crates from one place: each took its own phase when created.
    EXPECT_NE(fields(d30, "/CrateA", "WaterBob")["offset"], fields(d30, "/CrateB", "WaterBob")["offset"]);
    EXPECT_GT(std::abs(at(d30, "/CrateA", 1) - at(d30, "/CrateB", 1)), 0.005f);
    EXPECT_GT(std::abs(at(d400, "/CrateA", 1) - at(d400, "/CrateB", 1)), 0.005f);

    // From facing +X to facing the target along +Z: turning at first, within a degree later,
    // and then no more turning at all.
    auto yaw = [&](const json& d) { return (*object(d, "/Watcher"))["euler"][1].get<float>(); };
    EXPECT_GT(yaw(d30), 1.0f);
    EXPECT_LT(yaw(d30), 89.0f);
    const float settled = yaw(d400);
    EXPECT_TRUE(settled <= 1.0f || settled >= 359.0f) << settled;
    EXPECT_EQ(yaw(d460), settled);
}

TEST_F(WaterReplay, TheFountainYardJetLandsOnTheTargets) {
    // The build list's fountain yard: two seconds after the start the nozzle points at the
    // middle target, whose face the splash sits on.
    const json dump = run("water", "fountain.txt", 130);
    const json jet = fields(dump, "/Turret/Nozzle", "WaterLaser");
    EXPECT_LT(jet["particleCount"].get<int>(), 16);
    EXPECT_GT(jet["particleCount"].get<int>(), 8);
    EXPECT_NEAR(at(dump, "/Splash", 2), 8.6f - 0.08f, 0.05f);
    EXPECT_EQ(fields(dump, "/Splash", "ParticleEmitter")["playing"], true);
    EXPECT_TRUE((*object(dump, "/Main Camera/Normals camera")).is_object());
}

TEST_F(WaterReplay, TheWalkersJetHosesTheBoxAheadAndRunsFreeWhenItTurnsAway) {
    // The keyboard yard: the jet passes through the walker (it leaves out the Player layer)
    // and lands on the box ahead; walking right turns it to open ground.
    const json ahead = run("keyboard", "hose.txt", 50), away = run("keyboard", "hose.txt", 150);
    const json a = fields(ahead, "/Walker/Nozzle", "WaterLaser"), b = fields(away, "/Walker/Nozzle", "WaterLaser");
    EXPECT_LT(a["distance"].get<float>(), 8);
    EXPECT_NEAR(a["endPoint"][2].get<float>(), 8 - 0.4f, 0.05f);
    EXPECT_EQ(fields(ahead, "/Splash", "ParticleEmitter")["playing"], true);
    EXPECT_EQ(b["distance"], 8.0);
    EXPECT_EQ(b["particleCount"], 10);
    EXPECT_GT(b["endPoint"][0].get<float>(), 5);
    EXPECT_EQ(fields(away, "/Splash", "ParticleEmitter")["playing"], false);
}

}  // namespace
