#pragma once
// The level maker's tools of one session: made only when asked for, so a player's run has
// none of their cost.
#include <bitset>

#include "platform/input/input_feed.hpp"
#include "platform/render/scene_drawing.hpp"
#include "platform/tools/hot_reload.hpp"
#include "platform/tools/inspector.hpp"
#include "platform/tools/inspector_panel.hpp"
#include "platform/tools/overlays.hpp"
#include "platform/tools/time_control.hpp"

namespace qf {

class InputState;

struct DevTools final : private InputFeed, public ScreenOverlay {
    DevTools(World& world, SceneLibrary& library)
        : reload(world, library), inspector(world), panel(inspector, time, overlays), world_(world) {}

    // The keys of a window: F1 the inspector, F2 pause, F3 one frame, F4 one physics step,
    // F5 and F6 halve and double the time scale, F7 to F10 the overlays.
    void readKeys(const InputState& input);

    // The input of a frame passes through the tools on its way to `next`: while the
    // inspector is open, touches on it and keys typed into it stay with the tools, and a
    // touch into the picture of a paused game selects what it lands on.
    InputFeed& inputThrough(InputFeed& next) {
        next_ = &next;
        return *this;
    }
    // What the panel shows beside the world.
    PanelFacts facts;
    void drawOver(Renderer& renderer, Vec2 screenSize) override;

    HotReload reload;
    Inspector inspector;
    TimeControl time;
    OverlaySwitches overlays;
    InspectorPanel panel;
    Overlays pictures;
    bool inspectorOpen = false;

private:
    void touchDown(Vec2 position) override;
    void touchMove(Vec2 position) override;
    void touchUp() override;
    void keyDown(Key key) override;
    void keyUp(Key key) override;
    void fingersDown(int count) override;

    World& world_;
    InputFeed* next_ = nullptr;
    Vec2 screen_{0, 0};
    Vec2 pointer_{0, 0};
    bool touchKept_ = false;  // the touch went down on the tools: its moves and lift are theirs
    bool shift_ = false;
    std::bitset<keyCount> keysKept_;
};

}  // namespace qf
