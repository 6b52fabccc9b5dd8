#pragma once
// The multiplier runway after the finish. It lays out blocks at random spacing, alternating
// sides, each with a multiplier that grows along the way (drawn, or a ladder the level gives),
// rows of diamonds in the gaps, and a large closing block with the highest multiplier; no two
// blocks overlap.
#include <cstddef>
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

// How far a runway may reach, and the blocks it may lay: far beyond the shipped ones (50
// units, a handful of blocks), below what would stall the level's end.
inline constexpr float kMaxRunwayLength = 1000;
inline constexpr int kMaxRunwayBlocks = 1000;

class LevelEnding : public Component {
public:
    std::vector<Color> colors;               ///< block tints, picked by multiplier AND count
    Handle<SceneObject> levelEndingMultipl;  ///< block template: LevelEndingMultipl, MeshRenderer, WorldText
    Handle<SceneObject> diamond;             ///< template of the diamonds between blocks
    float maxX = 7;
    float minDz = 0;
    float maxDz = 0;
    float maxZ = 0;
    /// The side blocks' multipliers in order along the runway, the last repeating; empty: each
    /// drawn at random below a ceiling that grows along the runway.
    std::vector<int> ladder;
    /// Free space kept between blocks that would overlap, wider than the player's body, so a
    /// landing touches one block.
    float blockClearance = 1;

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
    // The nearest distance along the runway at which a block of this size and sideways place
    // clears every block laid so far.
    float clearDistance(float x, float size, float d, std::size_t from) const;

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
