// Every file that data names stays inside the data folder: an absolute path, a ".." that
// climbs out and a symbolic link that leads out are refused for each kind of file, with the
// file and the place that named it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/temp_folder.hpp"
#include "../scene/scene_fixture.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/data/scene_library.hpp"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

using testing_support::writeText;
// Crosses ten kinds of file reference with three ways out of the data folder. Each pairing writes
// its own JSON file, loads it through a fresh World and SceneLibrary, and checks the failure text
// for the file, the place and the problem. The last loop tries the same ways out in the project
// settings, where constructing the library is enough to fail.
const auto failureOf = scenetest::dataFailureOf;

TEST(DataPaths, EveryKindOfFileIsRefusedOutsideTheDataFolder) {
    registerEngineTypes();
    TempFolder top("qf-paths");
    const fs::path data = top.path() / "data", outside = top.path() / "outside";
    // The target really exists, so a refusal cannot be put down to a missing file.
    writeText(outside / "secret", "{\"name\": \"Secret\"}");
    // Creates data as well as scenes, and both must exist before the links can be put in them.
    fs::create_directories(data / "scenes");
    fs::create_symlink(outside / "secret", data / "link");
    fs::create_symlink(outside / "secret", data / "scenes/link");

    // Each kind of file, named by P in a scene or in an asset; sounds are named from scenes/.
    struct Kind {
        const char* name;
        std::string text;  // a scene's objects, or an asset
        // Chooses the call that reads the file: assetFile when true, loadSceneFile when false.
        bool asset;
        const char* place;
    };
    const auto object = [](const std::string& component) {
        return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
    };
    const Kind kinds[] = {
        {"template", R"({"objects": [{"name": "A", "template": "P"}]})", false, "objects[0] > 'A' > template"},
        {"asset", object(R"({"type": "MeshRenderer", "fields": {"materials": ["P"]}})"), false,
         "MeshRenderer > fields.materials"},
        {"shader vertex", R"({"type": "Shader", "fields": {"vertex": "P", "fragment": "f.frag"}})", true,
         "fields.vertex"},
        {"shader fragment", R"({"type": "Shader", "fields": {"vertex": "v.vert", "fragment": "P"}})", true,
         "fields.fragment"},
        {"sprite image", object(R"({"type": "SpriteRenderer", "fields": {"sprite": "P"}})"), false,
         "SpriteRenderer > fields.sprite"},
        {"interface image", object(R"({"type": "Image", "fields": {"sprite": "P"}})"), false, "Image > fields.sprite"},
        {"sprite sheet", R"({"type": "Sprite", "fields": {"texture": "P"}})", true, "fields.texture"},
        {"material texture", R"({"type": "Material", "fields": {"texture": "P"}})", true, "fields.texture"},
        {"material property", R"({"type": "Material", "fields": {"properties": {"_MainTex": "P"}}})", true,
         "fields.properties: property '_MainTex'"},
        {"sound", R"({"type": "Sound", "fields": {"file": "P"}})", true, "fields.file"},
    };
    struct Way {
        const char* name;
        std::string path, soundPath;
        const char* problem;
    };
    // Relative paths start from data, except sounds, which start one folder deeper. So
    // "../outside/secret" and "../../outside/secret" both reach the same file, and "link" exists
    // in both folders.
    const Way ways[] = {
        {"absolute", (outside / "secret").string(), (outside / "secret").string(), "is absolute"},
        {"climbing out", "../outside/secret", "../../outside/secret", "leads outside the data folder"},
        {"a link out", "link", "link", "leads outside the data folder"},
    };
    int n = 0;
    for (const Kind& k : kinds) {
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(k.name) + ", " + w.name);
            std::string text = k.text;
            // Converting the name to std::string compares its characters; two const char* would
            // compare addresses.
            const std::string& path = std::string(k.name) == "sound" ? w.soundPath : w.path;
            // The quotes are part of the search, so only a whole "P" value matches. A kind whose
            // text lacks it would make replace throw std::out_of_range.
            text.replace(text.find("\"P\""), 3, "\"" + path + "\"");
            // The counter runs on across kinds, giving case0.json to case29.json, so a message can
            // match only its own case's file.
            const std::string file = "case" + std::to_string(n++) + ".json";
            writeText(data / file, text);
            World world;
            setSoundFolder(world, data / "scenes");
            SceneLibrary library(world, scenetest::testSettings(), data);
            const std::string why = failureOf([&] {
                if (k.asset)
                    library.assetFile(file);
                else
                    library.loadSceneFile(file);
            });
            // Searching backwards from position 0 can match only at the start, so the message has
            // to open with the file's name.
            EXPECT_EQ(why.rfind(file + ": ", 0), 0u) << why;
            EXPECT_NE(why.find(k.place), std::string::npos) << why;
            EXPECT_NE(why.find(w.problem), std::string::npos) << why;
            // A refused scene must not leave objects behind in the world.
            EXPECT_TRUE(world.roots().empty());
        }
    }

    // A build list may not lead out either; the project file is at fault.
    for (const Way& w : ways) {
        SCOPED_TRACE(std::string("build list, ") + w.name);
        World world;
        ProjectSettings settings = scenetest::testSettings();
        // The first entry stays inside the folder but is not created here, so the expected index 1
        // also shows that the fault is the path leading out, not a file that is absent.
        settings.buildScenes = {"scenes/fine.json", w.path};
        const std::string why = failureOf([&] { SceneLibrary library(world, settings, data); });
        EXPECT_NE(why.find("buildScenes[1]: the path"), std::string::npos) << why;
        EXPECT_NE(why.find(w.problem), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace qf
