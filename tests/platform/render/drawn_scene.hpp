#pragma once
// A scene loaded from text into a world of its own, with the project's MainCamera tag, and the
// drawing of it: what every test of drawn scenes sets up before it looks at pixels.
#include <filesystem>
#include <string_view>

#include "gl_fixture.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/scene_drawing.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/register.hpp"

namespace qf::test {

inline ProjectSettings withMainCameraTag() {
    ProjectSettings s;
    s.tags.push_back("MainCamera");
    return s;
}

struct DrawnScene {
    DrawnScene(Display& display, std::string_view text, std::string_view file,
               const std::filesystem::path& data = QF_SOURCE_DIR)
        : library(world, withMainCameraTag(), data), drawing(display) {
        library.loadSceneText(text, file);
        drawing.setDataRoot(data);
    }
    // One frame run, and drawn on a screen of the shared context's size.
    void frame() {
        world.runFrame(1.0f / 60.0f);
        drawing.draw(world, {static_cast<float>(kScreenW), static_cast<float>(kScreenH)});
    }

    World world;
    SceneLibrary library;
    SceneDrawing drawing;
};

// A GL test of drawn scenes: the interface and drawing components are registered.
class DrawnSceneTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        registerInterfaceTypes();
        registerRenderTypes();
    }
};

}  // namespace qf::test
