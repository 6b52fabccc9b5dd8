#include "ending/level_ending.hpp"

#include <algorithm>
#include <cmath>

#include "ending/level_ending_multipl.hpp"
#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/math/random.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void LevelEnding::describe(Fields<LevelEnding>& f) {
    f.set("colors", &LevelEnding::colors).nonEmpty();
    f.set("levelEndingMultipl", &LevelEnding::levelEndingMultipl);
    f.set("diamond", &LevelEnding::diamond);
    f.set("maxX", &LevelEnding::maxX);
    // A gap of 0 would never advance the runway.
    f.set("minDz", &LevelEnding::minDz).positive();
    f.set("maxDz", &LevelEnding::maxDz).positive();
    f.set("maxZ", &LevelEnding::maxZ).atMost(kMaxRunwayLength);
    f.set("ladder", &LevelEnding::ladder);
    f.set("blockClearance", &LevelEnding::blockClearance).atLeast(0);
    f.state("minScale", &LevelEnding::minScale_);
    f.state("maxScale", &LevelEnding::maxScale_);
    f.state("minMultipl", &LevelEnding::minMultipl_);
    f.state("maxMultipl", &LevelEnding::maxMultipl_);
    f.state("scaleVector", &LevelEnding::scaleVector_);
    f.state("yScale", &LevelEnding::yScale_);
    f.state("minX", &LevelEnding::minX_);
    f.state("blocks", &LevelEnding::blocks_);
    f.state("diamonds", &LevelEnding::diamonds_);
    f.state("spawnPending", &LevelEnding::spawnPending_);
    f.operation("SpawnLevelEnding", &LevelEnding::SpawnLevelEnding);
}

void LevelEnding::checkLoaded() const {
    if (maxDz < minDz) throw DataError("fields.maxDz: must be at least minDz");
    // Blocks are laid at least minDz apart up to maxZ, each made at the level's end.
    const double blocks = std::ceil((static_cast<double>(maxZ) - 20) / minDz);
    if (blocks > kMaxRunwayBlocks)
        throw DataError("fields.minDz: the runway up to maxZ would lay " + detail::numberText(blocks) +
                        " blocks, more than " + std::to_string(kMaxRunwayBlocks));
    const int n = static_cast<int>(colors.size());
    // The tint is entry (multiplier AND count): every multiplier a block can draw needs one.
    for (int m = minMultipl_; m < maxMultipl_; ++m)
        if ((m & n) >= n)
            throw DataError("fields.colors: " + std::to_string(n) + " entries leave multiplier " + std::to_string(m) +
                            " without a colour (" + std::to_string(m) + " AND " + std::to_string(n) + " = " +
                            std::to_string(m & n) + ")");
    for (std::size_t i = 0; i < ladder.size(); ++i)
        if (ladder[i] < 1 || ladder[i] > maxMultipl_)
            throw DataError("fields.ladder[" + std::to_string(i) + "]: " + std::to_string(ladder[i]) +
                            " is outside 1 to " + std::to_string(maxMultipl_));
    requireSet(diamond, "diamond");
    requireSet(levelEndingMultipl, "levelEndingMultipl");
    const SceneObject& block = *levelEndingMultipl;
    if (!block.component<LevelEndingMultipl>() || !block.component<MeshRenderer>())
        throw DataError("fields.levelEndingMultipl: the template needs a LevelEndingMultipl and a MeshRenderer");
}

// Laid at the first frame after enabling rather than in the enable moment: the level content is
// enabled in the middle of a preparation, and the hoop layout drawn later in that preparation
// keeps the first draw of the game's one generator (recorded flights depend on it).
void LevelEnding::whenEnabled() { spawnPending_ = true; }

void LevelEnding::everyFrame() {
    if (!spawnPending_) return;
    // Cleared before spawning, so one enabling lays one runway.
    spawnPending_ = false;
    SpawnLevelEnding();
}

// Number of blocks after which the multiplier ceiling rises by one. With maxZ 400, gaps of 1 to 3
// and a top multiplier of 10 it is 400 / 4 * 0.5 / 10 = 5. The average gap of 2 gives about 200
// blocks, so the ceiling nears its top within roughly the first quarter.
int LevelEnding::stepLength() const {
    // In single precision, halves to even; a runway too short for one step still steps by 1.
    const float steps = (maxZ / (minDz + maxDz)) * 0.5f / static_cast<float>(maxMultipl_);
    return std::max(1, roundToInt(steps));
}

// Position and scale are local to this object, the parent of the copy. Returns null when the
// template is gone.
SceneObject* LevelEnding::layBlock(Vec3 position, Vec3 scale, int multiplier, const Color& tint) {
    const SceneObject* source = levelEndingMultipl.get();
    if (!source) return nullptr;
    SceneObject& block = world().copy(*source, &object());
    // Numbered, so that each block has its own path in dumps.
    block.setName(source->name() + formatInt(static_cast<int64_t>(blocks_.size())));
    // Stored after naming, so the numbers start at 0.
    blocks_.emplace_back(&block);
    if (MeshRenderer* mesh = block.component<MeshRenderer>()) mesh->material().setColor("_BaseColor", tint);
    block.setLocalPosition(position);
    block.setLocalScale(scale);
    if (LevelEndingMultipl* pay = block.component<LevelEndingMultipl>()) {
        pay->multiPl = multiplier;
        if (Text* label = pay->text.get()) label->setText("x" + formatInt(multiplier));
    }
    // Activation comes last, so a copy of an inactive template appears only once its colour, place
    // and label are set.
    block.setActive(true);
    return &block;
}

float LevelEnding::clearDistance(float x, float size, float d, std::size_t from) const {
    for (std::size_t i = from; i < blocks_.size(); ++i) {
        const SceneObject* block = blocks_[i].get();
        if (!block) continue;
        const Vec3 at = block->localPosition();
        const float reach = (block->localScale().x + size) * 0.5f + blockClearance;
        // Side by side with room between them, the blocks need no room along the runway.
        if (std::abs(at.x - x) >= reach) continue;
        d = std::max(d, at.z + reach);
    }
    return d;
}

void LevelEnding::SpawnLevelEnding() {
    // Checked by the loader; a runway assembled in code without them lays nothing.
    if (colors.empty() || !(minDz > 0) || !levelEndingMultipl.isLive()) return;
    const int n = static_cast<int>(colors.size());
    Random& random = gameRandom(world());
    const int c = stepLength();
    float d = 20;
    int e = 1;
    int k = 0;
    // Only this runway's blocks keep clear of each other: laid again, it lies over the last one.
    const std::size_t first = blocks_.size();
    // Where the last block went. A block set on past d to clear the one before moves no later
    // block's draw: the runway draws what it always drew, and only grows longer.
    float last = d;
    if (maxZ > 20) {
        do {
            const float gap = random.range(minDz, maxDz);
            if ((k + 1) % c == 0) ++e;
            const float x = k % 2 == 0 ? random.range(-maxX, -minX_) : random.range(minX_, maxX);
            d += gap;
            const bool laddered = !ladder.empty();
            const int m = laddered ? ladder[std::min(static_cast<std::size_t>(k), ladder.size() - 1)]
                                   : random.range(minMultipl_, std::min(e, maxMultipl_));
            const float s =
                maxScale_ - ((maxScale_ - minScale_) / static_cast<float>(maxMultipl_)) * static_cast<float>(m);
            const Vec3 scale = scaleVector_ * s + yScale_;
            const float z = clearDistance(x, scale.x, std::max(d, last + gap), first);
            // A ladder's steps each take the next colour, the closing block's excepted; a drawn
            // multiplier picks its entry by AND, and one outside the list's reach keeps the
            // template's own colour.
            const int tint = laddered ? k % std::max(1, n - 1) : m & n;
            const Color colour = tint >= 0 && tint < n ? colors[static_cast<std::size_t>(tint)] : Color::white();
            layBlock({x, 0, z}, scale, m, colour);
            const float dx = random.range(-minX_, minX_);
            if (const SceneObject* gem = diamond.get())
                for (float at = z - (z - last) * 0.5f; at < z - 2; at += 2) {
                    SceneObject& copy = world().copy(*gem, &object());
                    copy.setLocalPosition({dx, 0, at});
                    ++diamonds_;
                }
            last = z;
            ++k;
        } while (d < maxZ);
    }
    const float gap = random.range(minDz, maxDz);
    const Vec3 scale = scaleVector_ * 15.0f + yScale_;
    layBlock({0, 0, clearDistance(0, scale.x, last + gap, first)}, scale, maxMultipl_, colors.back());
}

}  // namespace qf
