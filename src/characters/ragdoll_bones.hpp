#pragma once
// Lists a ragdoll template's bones, in the order of the character's bones they take the pose of.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class RagdollBones final : public Component {
public:
    std::vector<Handle<SceneObject>> bones;  ///< in the order of the character's normalBones

    static void describe(Fields<RagdollBones>& f);
};

}  // namespace qf
