#pragma once
// The real project data in a world of its own: the build list, the interface system, a
// memory-only store, recording haptics and analytics, a 1080x1920 screen, 60 frames a second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feedback/register.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "flow/register.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/text.hpp"

namespace qf::flowtest {

inline constexpr float frameTime = 1.0f / 60.0f;
inline const Vec2 screen{1080, 1920};
// Where nothing of the main menu but the start area receives the pointer.
inline const Vec2 openArea{540, 700};

// Counts the raises of one event while alive.
struct RaiseCounter {
    explicit RaiseCounter(OwnedEvent<GameManager>& e) : event(e) { event.subscribe<&RaiseCounter::hit>(this); }
    ~RaiseCounter() { event.unsubscribe<&RaiseCounter::hit>(this); }
    void hit() { ++count; }
    OwnedEvent<GameManager>& event;
    int count = 0;
};

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerFlowTypes();
        registerFeedbackTypes();  // the base interface holds the sounds, pulses and fades
        Canvas::setCameraProjector({});
        makeWorld();
    }
    void TearDown() override { dropWorld(); }

    // Each world comes with fresh services: kits, sound, the interface screen.
    void makeWorld() {
        world = std::make_unique<World>();
        Canvas::setScreenSize((*world), screen);
        Canvas::setDefaults((*world), {1080, 1920}, 0);
        world->setInput(&input);
        world->setStore(&store);
        world->addSystem(&ui);
        const std::string root = QF_SOURCE_DIR;
        ProjectSettings settings = ProjectSettings::loadFile(root + "/scenes/project.json");
        // The flow's own two scenes, whatever mode scenes the game lists before them.
        settings.buildScenes = {"scenes/flow_a.json", "scenes/flow_b.json"};
        settings.sceneRotation.clear();  // its indices name the game's list; these two alternate
        library = std::make_unique<SceneLibrary>(*world, std::move(settings), root);
        library->attach();
    }
    void dropWorld() {
        library.reset();
        world.reset();
    }
    // A new run of the game on the same store: what a player gets by restarting the app.
    void restart() {
        dropWorld();
        makeWorld();
        start();
    }
    // Loads a build-list scene and runs its first frame.
    void start(int buildIndex = 0) {
        world->loadScene(buildIndex);
        frame();
    }

    template <class Feed>
    void frame(Feed&& feed) {
        input.beginFrame();
        feed(input);
        input.endFeed(frameTime);
        world->runFrame(frameTime);
    }
    void frame() {
        frame([](InputState&) {});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void press(Vec2 p) {
        frame([p](InputState& in) { in.touchDown(p); });
    }
    void lift() {
        frame([](InputState& in) { in.touchUp(); });
    }
    Vec2 centreOf(std::string_view path) {
        auto c = elementScreenCentre(*world, path);
        EXPECT_TRUE(c.has_value()) << "no interface element at " << path;
        return c.value_or(Vec2{});
    }
    // A tap on an interface element, as a player's finger would make it.
    void tap(std::string_view path) {
        press(centreOf(path));
        lift();
    }
    // Holds on the open part of the start area for a frame and lets go.
    void startLevel() {
        press(openArea);
        lift();
    }

    GameManager& game() {
        GameManager* g = (*world).instance<GameManager>();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    Player& player() { return *game().player; }
    SceneObject* find(std::string_view relative) { return world->find("/Base/" + std::string(relative)); }
    bool shown(std::string_view relative) {
        SceneObject* o = find(relative);
        EXPECT_NE(o, nullptr) << relative;
        return o && o->activeInHierarchy();
    }
    std::string text(std::string_view relative) {
        SceneObject* o = find(relative);
        Text* t = o ? o->component<Text>() : nullptr;
        EXPECT_NE(t, nullptr) << relative;
        return t ? t->text() : "";
    }

    const std::vector<HapticPattern>& hapticsPlayed() {
        return static_cast<RecordingHaptics&>(haptics((*world))).played();
    }
    const std::vector<AnalyticsEvent>& analyticsEvents() {
        return static_cast<FileAnalytics&>(analytics((*world))).events();
    }

    // Declared before the world, which still talks to its systems while it tears down.
    InputState input;
    PreferenceStore store;
    InterfaceSystem ui;
    std::unique_ptr<World> world;
    std::unique_ptr<SceneLibrary> library;
};

}  // namespace qf::flowtest
