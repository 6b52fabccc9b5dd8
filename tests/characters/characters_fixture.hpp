#pragma once
// A world with the project's settings, physics and the interface, into which a test loads a
// small scene written as text; the scene always starts with a game manager at /Game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "characters/register.hpp"
#include "flow/game_manager.hpp"
#include "flow/register.hpp"
#include "platform/app/engine.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf::chartest {

inline constexpr float frameTime = 1.0f / 60.0f;

class CharactersTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerFlowTypes();
        registerCharactersTypes();
        world.setInput(&input);
        world.setStore(&store);
        const std::string root = QF_SOURCE_DIR;
        settings = ProjectSettings::loadFile(root + "/scenes/project.json");
        systems = std::make_unique<EngineSystems>(engine, world, settings, root, Vec2{1080, 1920}, false);
        library = std::make_unique<SceneLibrary>(world, settings, root);
    }
    void TearDown() override {
        library.reset();
        systems.reset();
    }

    void load(std::string_view objects) {
        std::string text = R"({"name": "test", "objects": [{"name": "Game", "components": [{"type": "Player"},
            {"type": "GameManager", "fields": {"player": "/Game:Player"}}]})";
        if (!objects.empty()) text += ",";
        text += objects;
        text += "]}";
        library->loadSceneText(text, "test.json");
    }
    std::string refusal(std::string_view objects) {
        try {
            load(objects);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // One frame; `feed` may add input events between the frame's start and its close.
    template <class Feed>
    void frame(Feed&& feed) {
        input.beginFrame();
        feed(input);
        input.endFeed(frameTime);
        world.runFrame(frameTime);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame([](InputState&) {});
    }
    void play() {
        frames(1);
        GameManager::Instance->StartGame();
    }

    SceneObject& at(std::string_view path) {
        SceneObject* o = world.find(path);
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        return *o;
    }
    template <class T>
    T& get(std::string_view path) {
        T* c = at(path).component<T>();
        if (!c) throw std::runtime_error("no component of that type at " + std::string(path));
        return *c;
    }

    InputState input;
    PreferenceStore store;
    Engine engine{nullptr};
    World world{engine.services()};
    ProjectSettings settings;
    std::unique_ptr<EngineSystems> systems;
    std::unique_ptr<SceneLibrary> library;
};

}  // namespace qf::chartest
