// Every scene of the build list, with the templates of all its levels: a level is read only when
// it is first prepared in play, so a fault in one the tests never reach would otherwise ship.
#include <gtest/gtest.h>

#include <string>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/world.hpp"

namespace qf {
namespace {

TEST(ShippedScenes, EveryBuildSceneAndEveryLevelOfItReadsWithoutFault) {
    registerEngineTypes();
    registerGameTypes();
    const ProjectSettings settings = ProjectSettings::loadFile(QF_SOURCE_DIR "/scenes/project.json");
    ASSERT_FALSE(settings.buildScenes.empty());
    World world;
    SceneLibrary library(world, settings, QF_SOURCE_DIR);
    for (const std::string& scene : settings.buildScenes) {
        try {
            library.checkSceneFile(scene);
        } catch (const DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

}  // namespace
}  // namespace qf
