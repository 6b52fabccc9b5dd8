#pragma once
// Once told to move, glides its object onto a target and takes the target's rotation; on
// arrival it switches off a list of objects and then its own object.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class MoveToTarget : public Component {
public:
    Handle<SceneObject> target;
    bool move = false;  ///< moves only while true
    float speed = 0;    ///< share of the remaining way covered per second
    std::vector<Handle<SceneObject>> disableOnReach;

    static void describe(Fields<MoveToTarget>& f);

    void checkLoaded() const override;
    void everyFrame() override;

    void MoveObject() { move = true; }
};

}  // namespace qf
