#pragma once
// The multiplier runway after the finish. It lays out blocks at random spacing, alternating
// sides, each with a multiplier that may grow along the way, rows of diamonds in the gaps, and a
// large closing block with the highest multiplier.
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class LevelEnding : public Component {
public:
    std::vector<Color> colors;              ///< block tints, picked by multiplier AND count
    Handle<SceneObject> levelEndingMultipl; ///< block template: LevelEndingMultipl, MeshRenderer, WorldText
    Handle<SceneObject> diamond;            ///< template of the diamonds between blocks
    float maxX = 7;
    float minDz = 0;
    float maxDz = 0;
    float maxZ = 0;

    static void describe(Fields<LevelEnding>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void everyFrame() override;

    void SpawnLevelEnding();

    /// Every block laid, in order along the runway, the closing one last.
    const std::vector<Handle<SceneObject>>& blocks() const { return blocks_; }
    int diamondCount() const { return diamonds_; }
    /// The multiplier ceiling grows every stepLength blocks.
    int stepLength() const;

private:
    SceneObject* layBlock(Vec3 position, Vec3 scale, int multiplier, const Color& tint);

    float minScale_ = 4;
    float maxScale_ = 7;
    int minMultipl_ = 1;
    int maxMultipl_ = 10;
    Vec3 scaleVector_{1, 0, 1};
    Vec3 yScale_{0, 0.1f, 0};
    float minX_ = 3;
    std::vector<Handle<SceneObject>> blocks_;
    int diamonds_ = 0;
    bool spawnPending_ = false;
};

}  // namespace qf
