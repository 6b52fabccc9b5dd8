#pragma once
// A world with the project's settings, physics and the interface, a memory-only store and
// recording haptics, into which a test loads a small scene written as text. The scene always
// starts with a game manager and its player at /Game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ending/register.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "flow/register.hpp"
#include "platform/app/engine.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/text.hpp"

namespace qf::endingtest {

inline constexpr float frameTime = 1.0f / 60.0f;

// The game manager with its player and the texts it writes.
inline constexpr std::string_view kGame = R"(
  {"name": "Game", "components": [
    {"type": "Player"},
    {"type": "GameManager", "fields": {"player": "/Game:Player", "coinsText": "/Game/Coins:Text",
                                       "levelEndingCoins": "/Game/Multiplied:Text", "highscore": "/Game/Best:Text",
                                       "NewHighScore": "/Game/NewBest"}}],
   "children": [{"name": "Coins", "components": [{"type": "Text"}]},
                {"name": "Multiplied", "components": [{"type": "Text"}]},
                {"name": "Best", "components": [{"type": "Text"}]},
                {"name": "NewBest", "active": false}]})";

class EndingTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerFlowTypes();
        registerEndingTypes();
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

    // Loads the game manager and the given objects (a comma-separated list of entries).
    void load(std::string_view objects) {
        library->loadSceneText(sceneText(objects), "test.json");
    }
    static std::string sceneText(std::string_view objects) {
        std::string text = R"({"name": "test", "objects": [)";
        text += kGame;
        if (!objects.empty()) text += ",";
        text += objects;
        text += "]}";
        return text;
    }
    // The loader's message for a scene it refuses, or "" when it loads.
    std::string refusal(std::string_view objects) {
        try {
            load(objects);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    void frames(int count, bool held = false) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            if (held && !input.pointerHeld()) input.touchDown({540, 900});
            if (!held && input.pointerHeld()) input.touchUp();
            input.endFeed(frameTime);
            world.runFrame(frameTime);
        }
    }
    // From the first frame's main menu into play.
    void play() {
        frames(1);
        game().StartGame();
    }

    GameManager& game() { return *GameManager::Instance; }
    Player& player() { return *game().player; }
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
    std::string text(std::string_view path) { return get<Text>(path).text(); }

    InputState input;
    PreferenceStore store;
    Engine engine{nullptr};
    World world{engine.services()};
    ProjectSettings settings;
    std::unique_ptr<EngineSystems> systems;
    std::unique_ptr<SceneLibrary> library;
};

}  // namespace qf::endingtest
