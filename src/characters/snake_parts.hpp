#pragma once
// The stretching arm: a chain of parts laid from a root towards a target, each gliding to one
// step beyond its predecessor and facing it; a press pulls the tip back to the root.
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class SnakeParts : public Component {
public:
    Handle<SceneObject> targetPart;  ///< the point the chain reaches towards
    Handle<SceneObject> firstPart;   ///< the root
    float minDistance = 0;           ///< stretch of one step: 1 ends the chain on the target
    std::vector<Handle<SceneObject>> _allBodyParts;  ///< root (0) to tip (last)
    float followSpeed = 0;           ///< glide rate per second of physics time
    float lastBoneSpeed = 0;         ///< glide rate of a part passed as the last one
    Handle<SceneObject> allParts;    ///< the container of the visible parts

    static void describe(Fields<SnakeParts>& f);
    void checkLoaded() const override;
    void whenCreated() override;
    void whenEnabled() override;
    void everyFrame() override;

    void OnPrepareLevel();

private:
    void reset();
    void SetPos(SceneObject& currentBody, const SceneObject& prevBody, bool isLast);

    Vec3 direction_{};
    int amount_ = 0;
};

}  // namespace qf
