#pragma once
// A world with input, the interface system and a scene library, for the interface tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/register.hpp"

namespace qf::uitest {

inline constexpr float frameTime = 1.0f / 60.0f;

class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerInterfaceTypes();
        Canvas::setScreenSize(world, {1080, 1920});
        Canvas::setCameraProjector({});
        world.setInput(&input);
        world.addSystem(&system);
    }

    void load(const std::string& objectsJson) {
        library.loadSceneText(R"({"name": "t", "objects": )" + objectsJson + "}", "test.json");
    }
    RectArea& rect(std::string_view path) {
        SceneObject* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->component<RectArea>();
    }
    // Runs one frame whose input comes from the feed calls.
    template <class Feed>
    void frame(Feed&& feed) {
        input.beginFrame();
        feed(input);
        input.endFeed(frameTime);
        world.runFrame(frameTime);
    }
    void frame() {
        frame([](InputState&) {});
    }

    // Declared before the world, which still talks to its systems while it tears down.
    InputState input;
    InterfaceSystem system;
    World world;
    SceneLibrary library{world, ProjectSettings{}, QF_SOURCE_DIR};
};

// A scene object in JSON with a rectangle and extra components.
inline std::string element(const std::string& name, const std::string& rectFields, const std::string& more = "",
                           const std::string& children = "", bool active = true) {
    std::string s = R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
                    R"(, "components": [{"type": "RectArea", "fields": {)" + rectFields + "}}";
    if (!more.empty()) s += ", " + more;
    s += "]";
    if (!children.empty()) s += R"(, "children": [)" + children + "]";
    return s + "}";
}

inline std::string canvas(const std::string& name, const std::string& canvasFields, const std::string& children) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas", "fields": {)" + canvasFields +
           R"(}}], "children": [)" + children + "]}";
}

inline const std::string image = R"({"type": "Image"})";

}  // namespace qf::uitest
