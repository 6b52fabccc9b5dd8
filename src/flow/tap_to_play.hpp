#pragma once
// The tap-to-start area of the main menu: the first frame the pointer is held on it while
// it is the front-most interface element there, the level starts and the area hides.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;

class TapToPlay : public Component {
public:
    static void describe(Fields<TapToPlay>& f);

    void beforeFirstFrame() override;
    void everyFrame() override;

private:
    Handle<GameManager> game_;
    std::vector<Handle<SceneObject>> hits_;  // reused by every frame's ray cast
};

}  // namespace qf
