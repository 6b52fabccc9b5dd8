#pragma once
// The stretching arm: a chain of parts laid from a root towards a target, each gliding to one
// step beyond its predecessor and facing it; a press pulls the tip back to the root.
#include <cstdint>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Canvas;

class SnakeParts : public Component {
public:
    Handle<SceneObject> targetPart;                  ///< the point the chain reaches towards
    Handle<SceneObject> firstPart;                   ///< the root
    float minDistance = 0;                           ///< stretch of one step: 1 ends the chain on the target
    std::vector<Handle<SceneObject>> _allBodyParts;  ///< root (0) to tip (last)
    float followSpeed = 0;                           ///< glide rate per second of physics time
    float lastBoneSpeed = 0;                         ///< glide rate of a part passed as the last one
    Handle<SceneObject> allParts;                    ///< the container of the visible parts
    /// 0: every press strikes. Above 0: only a tap does, a touch lifted within this many
    /// seconds that moved at most tapSlop, so that a drag of the arm does not strike.
    float tapTime = 0;
    float tapSlop = 40;  ///< units of `canvas` (pixels without one) a tap may move
    Handle<Canvas> canvas;

    static void describe(Fields<SnakeParts>& f);
    void checkLoaded() const override;
    void whenCreated() override;
    void whenEnabled() override;
    void everyFrame() override;

    void OnPrepareLevel();
    void PlayStarts();

private:
    void reset();
    void SetPos(SceneObject& currentBody, const SceneObject& prevBody, bool isLast);

    // A strike this frame: a press, or with tapTime a tap's release.
    bool strikes();

    Vec3 direction_{};
    int amount_ = 0;
    float pressedFor_ = 0;
    float travelled_ = 0;
    bool tapping_ = false;  // the touch held now may still be a tap
    int strikes_ = 0;
    int64_t startFrame_ = -1;
};

}  // namespace qf
