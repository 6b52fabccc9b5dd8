// The order in which Continue takes the player through the scenes: how project data names it,
// how the scene changer follows it, and that the shipped order keeps every mode's levels fresh
// and changes the mode at every step.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "flow/change_scene.hpp"
#include "flow/level_prefabs.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

constexpr const char* kBuild = R"("buildScenes": ["scenes/hoops.json", "scenes/flow_a.json", "scenes/cannon.json"])";

TEST(SceneRotation, IsReadAsBuildIndicesFromNamesOrNumbers) {
    const ProjectSettings s = ProjectSettings::parse(
        std::string("{") + R"("sceneRotation": ["cannon", 0, "scenes/flow_a.json"], )" + kBuild + "}", "p.json");
    EXPECT_EQ(s.sceneRotation, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(ProjectSettings::parse(std::string("{") + kBuild + "}", "p.json").sceneRotation.empty());
}

TEST(SceneRotation, BadEntriesNameTheFileThePlaceAndTheProblem) {
    const struct {
        const char* rotation;
        const char* message;
    } cases[] = {
        {"[]", "p.json: sceneRotation: expected a non-empty list of build indices or scene names"},
        {"\"hoops\"", "p.json: sceneRotation: expected a non-empty list of build indices or scene names"},
        {"[0, \"snake\"]", "p.json: sceneRotation[1]: no scene named \"snake\" in the build list"},
        {"[3]", "p.json: sceneRotation[0]: build index 3 is outside the build list (it has 3)"},
        {"[-1]", "p.json: sceneRotation[0]: build index -1 is outside the build list (it has 3)"},
        {"[2, \"hoops\", \"cannon\"]",
         "p.json: sceneRotation[2]: the scene scenes/cannon.json is already in the rotation"},
        {"[0, 1.5]", "p.json: sceneRotation[1]:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        try {
            ProjectSettings::parse(std::string("{\"sceneRotation\": ") + c.rotation + ", " + kBuild + "}", "p.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(SceneRotation, ContinueTakesTheNextEntryAndScenesOutsideKeepThePlainRule) {
    const std::vector<int> rotation{0, 5, 1, 7, 8};
    const struct {
        int active;
        std::vector<int> rotation;
        int next;
    } cases[] = {
        {0, rotation, 5}, {5, rotation, 1}, {7, rotation, 8}, {8, rotation, 0},  // wraps to the first
        {3, rotation, 0},  // a flow scene outside the rotation: (3 + 1) % 2
        {0, {}, 1},       {1, {}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ChangeScene::sceneAfter(c.active, 1, c.rotation), c.next) << c.active;
}

// The level number rises by one per Continue, so a scene at position p of a rotation of n
// scenes sees levels p + 1, p + 1 + n, ...: every entry of its level list must come round.
TEST(SceneRotation, EachSceneOfTheShippedRotationShowsAllItsLevelsInTurn) {
    const std::string root = QF_SOURCE_DIR;
    const ProjectSettings s = ProjectSettings::loadFile(root + "/scenes/project.json");
    const int n = static_cast<int>(s.sceneRotation.size());
    ASSERT_GE(n, 4);
    std::vector<std::string> modes;
    for (int p = 0; p < n; ++p) {
        const std::string file = s.buildScenes[static_cast<std::size_t>(s.sceneRotation[static_cast<std::size_t>(p)])];
        SCOPED_TRACE(file);
        std::ifstream in(root + "/" + file);
        const nlohmann::json scene = nlohmann::json::parse(in);
        std::vector<std::string> levels;
        const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c["type"] == "LevelPrefabs") levels = c["fields"]["levelPrefabs"].get<std::vector<std::string>>();
            for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
        };
        for (const auto& o : scene["objects"]) walk(o);
        ASSERT_FALSE(levels.empty());
        modes.push_back(levels.front().substr(0, levels.front().find('_')));
        std::set<std::string> seen;
        for (std::size_t visit = 0; visit < levels.size(); ++visit)
            seen.insert(levels[static_cast<std::size_t>(
                LevelPrefabs::entryIndex(p + 1 + static_cast<int>(visit) * n, static_cast<int>(levels.size())))]);
        EXPECT_EQ(seen.size(), std::set<std::string>(levels.begin(), levels.end()).size());
    }
    EXPECT_GE(std::set<std::string>(modes.begin(), modes.end()).size(), 3u)
        << "the rotation takes the player through the modes";
    // Continue always changes the mode, from the last scene round to the first too.
    for (int p = 0; p < n; ++p)
        EXPECT_NE(modes[static_cast<std::size_t>(p)], modes[static_cast<std::size_t>((p + 1) % n)])
            << "rotation entries " << p << " and " << (p + 1) % n;
}

}  // namespace
}  // namespace qf
