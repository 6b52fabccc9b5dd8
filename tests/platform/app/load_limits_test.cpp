// Counts and sizes that data sets have upper limits, and data that cannot work is refused when
// it loads, with the file, the place in it and the problem: never by the kernel, the allocator
// or the physics in play.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../support/temp_folder.hpp"
#include "../scene/scene_fixture.hpp"
#include "ending/register.hpp"
#include "flow/level_prefabs.hpp"
#include "flow/player.hpp"
#include "flow/register.hpp"
#include "flow/scriptable_level_prefabs.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {
namespace {

using testing_support::TempFolder;
using testing_support::writeText;

std::string oneComponent(const std::string& component) {
    return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
}

std::string nulls(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += i ? ", null" : "null";
    return list;
}

std::string manyComponents(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += std::string(i ? ", " : "") + R"({"type": "MeshRenderer"})";
    return oneComponent(list);
}

TEST(LoadLimits, CountsAndSizesBeyondTheirLimitsAreRefusedWithTheirPlace) {
    registerEngineTypes();
    registerEndingTypes();
    struct Case {
        const char* name;
        std::string scene;
        std::string expected;
    };
    const Case cases[] = {
        // Each once took the whole machine: 24 GB of plane, std::bad_alloc, seconds a frame.
        {"plane subdivisions",
         oneComponent(R"({"type": "MeshRenderer", "fields": {"mesh": "plane", "meshParams": [1, 1, 1e9, 0]}})"),
         "limits.json: /A:MeshRenderer: fields.meshParams: a plane's subdivisions (z) must be a whole number from 0 to "
         "256, got 1000000000"},
        {"mesh size", oneComponent(R"({"type": "MeshRenderer", "fields": {"meshParams": [1, -2, 1, 0]}})"),
         "fields.meshParams: y: must be from 0 to 10000, got -2"},
        {"particle capacity", oneComponent(R"({"type": "ParticleEmitter", "fields": {"maxParticles": 2147483647}})"),
         "limits.json: objects[0] > 'A' > components[0] > ParticleEmitter > fields.maxParticles: must be from 0 to "
         "10000, got 2147483647"},
        {"particle burst", oneComponent(R"({"type": "ParticleEmitter", "fields": {"count": 1000000}})"),
         "fields.count: must be from 0 to 10000"},
        {"renderers on one object", manyComponents(65), "an object may have at most 64 components, this one 65"},
        {"materials of one renderer",
         oneComponent(R"({"type": "MeshRenderer", "fields": {"materials": [)" + nulls(65) + "]}}"),
         "fields.materials: must have at most 64 entries, got 65"},
        {"text length", oneComponent(R"({"type": "Text", "fields": {"text": ")" + std::string(5000, 'x') + "\"}}"),
         "fields.text: must have at most 4096 characters, got 5000"},
        {"camera target", oneComponent(R"({"type": "Camera", "fields": {"targetWidth": 1000000}})"),
         "fields.targetWidth: must be from 0 to 8192"},
        {"runway blocks",
         oneComponent(R"({"type": "LevelEnding", "fields": {"maxZ": 1000, "minDz": 0.001, "maxDz": 1}})"),
         "fields.minDz: the runway up to maxZ would lay 980000 blocks, more than 1000"},
        {"runway length", oneComponent(R"({"type": "LevelEnding", "fields": {"maxZ": 1e9}})"),
         "fields.maxZ: must be at most 1000"},
        // Sizes no mover can have: once passed on to the physics in play.
        {"mover height 0", oneComponent(R"({"type": "CharacterMover", "fields": {"height": 0}})"),
         "limits.json: objects[0] > 'A' > components[0] > CharacterMover > fields.height: must be more than 0 and at "
         "most 1000, got 0"},
        {"mover skin", oneComponent(R"({"type": "CharacterMover", "fields": {"radius": 0.1, "skinWidth": 0.2}})"),
         "limits.json: /A:CharacterMover: fields.skinWidth: must be less than the radius"},
        {"mover step", oneComponent(R"({"type": "CharacterMover", "fields": {"height": 2, "stepOffset": 3}})"),
         "fields.stepOffset: must be at most the capsule's height"},
        {"mover radius", oneComponent(R"({"type": "CharacterMover", "fields": {"radius": 1e30}})"),
         "fields.radius: must be more than 0 and at most 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        SceneLibrary library(world, scenetest::testSettings(), scenetest::committedData());
        const std::string why = scenetest::dataFailureOf([&] { library.loadSceneText(c.scene, "limits.json"); });
        EXPECT_NE(why.find(c.expected), std::string::npos) << why;
        EXPECT_TRUE(world.roots().empty());
    }

    // A synthesised sound is rendered whole at load: its tones together are bounded too.
    std::string longSound = "sine 440 10s";
    for (int i = 0; i < 3; ++i) longSound += " ; sine 440 10s";
    std::string error;
    EXPECT_FALSE(parseSynthSound(longSound, &error));
    EXPECT_EQ(error, "the tones last more than 10 s in all");
}

// A template's or a level's faults name the file they are in, not only an object, and are found
// when it loads rather than when a copy of it first plays.
TEST(LoadLimits, FaultsInTemplatesAndLevelsNameTheirFile) {
    registerEngineTypes();
    registerFlowTypes();
    TempFolder data("qf-limits");
    writeText(data.path() / "templates/block.json",
              R"({"name": "Block", "components": [{"type": "MeshRenderer", "fields": {"mesh": "boxx"}}]})");
    writeText(data.path() / "templates/burst.json", R"({"name": "Burst", "children": [{"name": "Fx", "components": [
        {"type": "ParticleEmitter", "fields": {"speedMin": 3, "speedMax": 1}}]}]})");
    writeText(data.path() / "levels/one.json", R"({"type": "ScriptableLevelPrefabs", "fields": {
        "levelPrefab": {"template": "templates/burst.json"}}})");
    struct Case {
        const char* scene;
        const char* expected;
    } const cases[] = {
        {R"({"objects": [{"name": "Runway", "template": "templates/block.json"}]})",
         "in templates/block.json: /Block:MeshRenderer: fields.mesh: unknown mesh 'boxx'"},
        {R"({"objects": [{"name": "Hit", "template": "templates/burst.json"}]})",
         "in templates/burst.json: /Burst/Fx:ParticleEmitter: speed must be a range with min <= max"},
        {R"({"objects": [{"name": "A", "components": [{"type": "LevelPrefabs", "fields": {"levelPrefabs": ["levels/one.json"]}}]}]})",
         "in levels/one.json: fields.levelPrefab: in templates/burst.json: /Burst/Fx:ParticleEmitter: speed"},
    };
    for (const Case& c : cases) {
        World world;
        SceneLibrary library(world, scenetest::testSettings(), data.path());
        const std::string why = scenetest::dataFailureOf([&] { library.loadSceneText(c.scene, "scene.json"); });
        EXPECT_EQ(why.rfind("scene.json: ", 0), 0u) << why;
        EXPECT_NE(why.find(c.expected), std::string::npos) << why;
    }
}

// A catalogue reads a level's templates when that level is first prepared: the one the stored
// level will prepare is read with the scene, the others at their turn, and a check reads them all.
// Each fault reads as it would have at the scene's load.
TEST(LoadLimits, LevelTemplatesAreReadWhenTheLevelIsFirstPrepared) {
    registerEngineTypes();
    registerFlowTypes();
    TempFolder data("qf-lazy-levels");
    writeText(data.path() / "templates/good.json", R"({"name": "Good", "children": [{"name": "Part"}]})");
    writeText(data.path() / "templates/bad.json",
              R"({"name": "Bad", "components": [{"type": "MeshRenderer", "fields": {"mesh": "boxx"}}]})");
    for (const char* name : {"good", "bad"})
        writeText(data.path() / "levels" / (std::string(name) + ".json"),
                  std::string(R"({"type": "ScriptableLevelPrefabs", "fields": {"levelPrefab": {"template": "templates/)") +
                      name + R"(.json"}}})");
    const auto scene = [&](int level) {
        writeText(data.path() / "scene.json",
                  R"({"objects": [{"name": "Game", "components": [{"type": "Player", "fields": {"level": )" +
                      std::to_string(level) + R"(}}, {"type": "LevelPrefabs", "fields": {"player": "/Game:Player",
                      "levelPrefabs": ["levels/good.json", "levels/bad.json"]}}]}]})");
        return "scene.json";
    };
    // Read late, the message names the scene, the catalogue, the level file and the fault.
    const auto faultOf = [](const std::function<void()>& fn) {
        const std::string why = scenetest::dataFailureOf(fn);
        const std::string fault =
            "in levels/bad.json: fields.levelPrefab: in templates/bad.json: /Bad:MeshRenderer: fields.mesh: unknown "
            "mesh 'boxx'";
        return why.rfind("scene.json: objects[0] > 'Game' > components[1] > LevelPrefabs > fields.levelPrefabs", 0) == 0 &&
               why.find(fault) != std::string::npos;
    };

    World world;
    SceneLibrary library(world, scenetest::testSettings(), data.path());
    library.loadSceneFile(scene(1));
    auto* catalogue = world.find("/Game")->component<LevelPrefabs>();
    const SceneObject& bad = *catalogue->levelPrefabs[1]->levelPrefab.get();
    EXPECT_FALSE(world.templatePending(*catalogue->levelPrefabs[0]->levelPrefab.get()));
    EXPECT_TRUE(world.templatePending(bad));
    // The first try and every later one fail alike, and nothing of the bad level is placed.
    world.find("/Game")->component<Player>()->level = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(faultOf([&] { catalogue->OnPrepareLevel(); }));
        EXPECT_EQ(world.find("/Bad"), nullptr);
    }
    world.find("/Game")->component<Player>()->level = 1;
    catalogue->OnPrepareLevel();
    EXPECT_NE(world.find("/Good/Part"), nullptr);

    // The stored level decides which level is played first.
    PreferenceStore store;  // outlives the world that uses it
    store.setInt("level", 2);
    World stored;
    stored.setStore(&store);
    SceneLibrary storedLibrary(stored, scenetest::testSettings(), data.path());
    EXPECT_TRUE(faultOf([&] { storedLibrary.loadSceneFile(scene(1)); }));
    EXPECT_TRUE(stored.roots().empty());

    EXPECT_TRUE(faultOf([&] { library.checkSceneFile(scene(1)); }));
}

}  // namespace
}  // namespace qf
