#pragma once
// The level maker's tools of one session: made only when asked for, so a player's run has
// none of their cost.
#include "platform/tools/hot_reload.hpp"
#include "platform/tools/inspector.hpp"
#include "platform/tools/time_control.hpp"

namespace qf {

class InputState;

struct DevTools {
    DevTools(World& world, SceneLibrary& library) : reload(world, library), inspector(world) {}

    // The keys of a window: F1 the inspector, F2 pause, F3 one frame, F4 one physics step,
    // F5 and F6 halve and double the time scale.
    void readKeys(const InputState& input);

    HotReload reload;
    Inspector inspector;
    TimeControl time;
    bool inspectorOpen = false;
};

}  // namespace qf
