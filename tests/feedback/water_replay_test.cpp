// The built game plays the water components headless from recorded input; its dump shows
// where each jet ends, its segments and hit effects, the dissolve, the bob and the look-at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class WaterReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own: the same test of another build or worktree may run at the same time.
        dir = qf::testing_support::uniqueTempFolder("quillfen-water");
    }
    void TearDown() override { fs::remove_all(dir); }

    json run(const std::string& scene, const std::string& timeline, int frames) {
        const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene " +
                                    scene + " --data " + QF_SOURCE_DIR + " --input " + QF_SOURCE_DIR +
                                    "/tests/feedback/data/" + timeline + " --frames " + std::to_string(frames) +
                                    " --dump - --prefs " + (dir / "prefs.txt").string() + " --analytics " +
                                    (dir / "analytics.jsonl").string() + " 2>" + (dir / "stderr.txt").string();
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

TEST_F(WaterReplay, TheFountainYardIsWonByFillingEveryTargetAndTheJetDissolves) {
    // Level 1: the player drags onto each target in turn and holds it there until it fills.
    const json mid = run("water", "fountain_win.txt", 150), end = run("water", "fountain_win.txt", 330);
    const std::string targets = "/Targets1/T";
    // Half-way: the left target full, its burst played, the jet on the middle one with its splash.
    EXPECT_EQ(fields(mid, targets + "0/Post", "WaterTarget")["filled"], true);
    EXPECT_EQ(fields(mid, targets + "2/Post", "WaterTarget")["filled"], false);
    EXPECT_GT(fields(mid, targets + "0/Post/Burst", "ParticleEmitter")["particleCount"].get<int>(), 0);
    // The fill grows from the post's foot: full on the filled target, a sliver on the untouched.
    EXPECT_FLOAT_EQ((*object(mid, targets + "0/Post/Fill"))["scale"][1].get<float>(), 1);
    EXPECT_LT((*object(mid, targets + "2/Post/Fill"))["scale"][1].get<float>(), 0.05f);
    EXPECT_EQ(fields(mid, "/Splash", "ParticleEmitter")["playing"], true);
    EXPECT_NEAR(at(mid, "/Splash", 2), 9.2f - 0.6f - 0.08f, 0.05f);
    EXPECT_EQ(fields(mid, "/Nozzle", "WaterAim")["flowing"], true);
    const float tankMid = fields(mid, "/Nozzle", "WaterAim")["waterLeft"].get<float>();
    EXPECT_LT(tankMid, 7 - 1.5f);

    const json game = fields(end, "/Base/Game", "GameManager");
    EXPECT_EQ(game["page"], "LevelWin");
    EXPECT_EQ(fields(end, "/Nozzle", "WaterAim")["filledTargets"], 3);
    EXPECT_GT(fields(end, "/Nozzle", "WaterAim")["waterLeft"].get<float>(), 0);
    // Frozen where it was at the win, eaten away, then stopped: no splash, nothing drawn.
    const json jet = fields(end, "/Nozzle", "WaterLaser");
    EXPECT_EQ(jet["startDissovle"], true);
    EXPECT_GT(jet["dissolve"].get<float>(), 3);
    EXPECT_EQ(jet["distance"], 0.0);
    EXPECT_EQ(fields(end, "/Splash", "ParticleEmitter")["playing"], false);
    EXPECT_EQ(fields(end, "/Nozzle/Flash", "ParticleEmitter")["playing"], false);
}

TEST_F(WaterReplay, TheFountainYardIsLostWhenTheTankRunsDry) {
    // The jet is held into the pool: the tank drains at a second a second and empties at 7 s.
    const json early = run("water", "fountain_dry.txt", 300), late = run("water", "fountain_dry.txt", 520);
    const json aim = fields(early, "/Nozzle", "WaterAim");
    EXPECT_EQ(aim["pitch"], 14.0) << "held at its lowest";
    EXPECT_NEAR(aim["waterLeft"].get<float>(), 7 - (300 - 30) / 60.0f, 0.1f);
    EXPECT_LT(at(early, "/Splash", 2), 7.7f) << "on the pool, short of the targets";
    EXPECT_EQ(fields(early, "/Base/Game", "GameManager")["page"], "Play");

    EXPECT_EQ(fields(late, "/Base/Game", "GameManager")["page"], "GameOver");
    EXPECT_EQ(fields(late, "/Nozzle", "WaterAim")["waterLeft"], 0.0);
    EXPECT_EQ(fields(late, "/Nozzle", "WaterAim")["filledTargets"], 0);
    EXPECT_EQ(fields(late, "/Nozzle", "WaterLaser")["startDissovle"], true);
    EXPECT_EQ(fields(late, "/Nozzle", "WaterLaser")["distance"], 0.0);
    EXPECT_TRUE((*object(late, "/Main Camera/Normals camera")).is_object());
}

TEST_F(WaterReplay, ARetriedFountainLevelHasAWholeJetAndAFullTank) {
    // The jet given up at the loss flows again on the next attempt, from a full tank.
    const json dump = run("water", "fountain_retry.txt", 690);
    EXPECT_EQ(fields(dump, "/Base/Game", "GameManager")["page"], "Play");
    const json jet = fields(dump, "/Nozzle", "WaterLaser");
    EXPECT_EQ(jet["startDissovle"], false);
    EXPECT_EQ(jet["dissolve"], 0.0);
    EXPECT_GT(jet["distance"].get<float>(), 10);
    EXPECT_EQ(fields(dump, "/Splash", "ParticleEmitter")["playing"], true);
    EXPECT_NEAR(fields(dump, "/Nozzle", "WaterAim")["waterLeft"].get<float>(), 7 - 70 / 60.0f, 0.1f);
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
