#pragma once
// A world with the project's settings, physics, the interface, a memory-only store and
// recording haptics, into which a test loads a small scene written as text. Fixtures of the
// game's subsystems derive from it and register their own types first.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "flow/register.hpp"
#include "platform/app/engine.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf::testing_support {

inline constexpr float kFrameTime = 1.0f / 60.0f;

// The object at a path, or a test failure by exception.
inline SceneObject& sceneObjectAt(World& world, std::string_view path) {
    SceneObject* o = world.find(path);
    if (!o) throw std::runtime_error("no object at " + std::string(path));
    return *o;
}

// The component of type T on the object at a path.
template <class T>
T& componentAt(World& world, std::string_view path) {
    T* c = sceneObjectAt(world, path).component<T>();
    if (!c) throw std::runtime_error("no component of that type at " + std::string(path));
    return *c;
}

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerFlowTypes();
        registerOwnTypes();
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

    // The subsystem's component types, registered after the engine's and the flow's.
    virtual void registerOwnTypes() {}

    // The loader's message for a scene it refuses, or "" when `load` succeeds.
    template <class Load>
    static std::string refusalOf(Load&& load) {
        try {
            load();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    SceneObject& at(std::string_view path) { return sceneObjectAt(world, path); }
    template <class T>
    T& get(std::string_view path) {
        return componentAt<T>(world, path);
    }

    InputState input;
    PreferenceStore store;
    Engine engine{nullptr};
    World world{engine.services()};
    ProjectSettings settings;
    std::unique_ptr<EngineSystems> systems;
    std::unique_ptr<SceneLibrary> library;
};

}  // namespace qf::testing_support
