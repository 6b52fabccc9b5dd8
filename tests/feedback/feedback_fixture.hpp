#pragma once
// A world with the engine and feedback types registered, advanced at 60 frames a second, with
// recording haptics and a scene library for fixtures written as scene data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "../support/game_world_fixture.hpp"
#include "feedback/register.hpp"
#include "flow/register.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf::feedbacktest {

inline constexpr float frameTime = 1.0f / 60.0f;

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerFlowTypes();
        registerFeedbackTypes();
        world.setInput(&input);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            input.endFeed(frameTime);
            world.runFrame(frameTime);
        }
    }
    // Loads a scene from its list of objects; bad data throws DataError naming "test.json".
    void load(const std::string& objectsJson) {
        library.loadSceneText(R"({"name": "t", "objects": )" + objectsJson + "}", "test.json");
    }
    // What the loader says of a whole scene read as "test.json" into a fresh world, so that no
    // case sees what an earlier one loaded; "" when it loads.
    static std::string refusalOf(const std::string& sceneText) {
        World w;
        SceneLibrary lib{w, ProjectSettings{}, QF_SOURCE_DIR};
        try {
            lib.loadSceneText(sceneText, "test.json");
        } catch (const DataError& e) {
            return e.what();
        }
        return "";
    }
    SceneObject& at(std::string_view path) { return testing_support::sceneObjectAt(world, path); }
    template <class T>
    T& get(std::string_view path) {
        return testing_support::componentAt<T>(world, path);
    }
    const std::vector<HapticPattern>& pulses() { return static_cast<RecordingHaptics&>(haptics(world)).played(); }

    InputState input;
    World world;
    SceneLibrary library{world, ProjectSettings{}, QF_SOURCE_DIR};
};

}  // namespace qf::feedbacktest
