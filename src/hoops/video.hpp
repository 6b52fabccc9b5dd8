#pragma once
// Recording aid: hides listed objects by scaling them to nothing, and asks the debugger to
// pause on the space key.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Video : public Component {
public:
    std::vector<Handle<SceneObject>> hide;

    static void describe(Fields<Video>& f);
    void whenEnabled() override { Hide(); }
    void everyFrame() override;

    void Hide();
};

}  // namespace qf
