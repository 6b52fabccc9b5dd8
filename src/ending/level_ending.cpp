#include "ending/level_ending.hpp"

#include <algorithm>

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
    f.set("maxZ", &LevelEnding::maxZ);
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
    const int n = static_cast<int>(colors.size());
    // The tint is entry (multiplier AND count): every multiplier a block can draw needs one.
    for (int m = minMultipl_; m < maxMultipl_; ++m)
        if ((m & n) >= n)
            throw DataError("fields.colors: " + std::to_string(n) + " entries leave multiplier " + std::to_string(m) +
                            " without a colour (" + std::to_string(m) + " AND " + std::to_string(n) + " = " +
                            std::to_string(m & n) + ")");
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
    spawnPending_ = false;
    SpawnLevelEnding();
}

int LevelEnding::stepLength() const {
    // In single precision, halves to even; a runway too short for one step still steps by 1.
    const float steps = (maxZ / (minDz + maxDz)) * 0.5f / static_cast<float>(maxMultipl_);
    return std::max(1, roundToInt(steps));
}

SceneObject* LevelEnding::layBlock(Vec3 position, Vec3 scale, int multiplier, const Color& tint) {
    const SceneObject* source = levelEndingMultipl.get();
    if (!source) return nullptr;
    SceneObject& block = world().copy(*source, &object());
    // Numbered, so that each block has its own path in dumps.
    block.setName(source->name() + formatInt(static_cast<int64_t>(blocks_.size())));
    blocks_.emplace_back(&block);
    if (MeshRenderer* mesh = block.component<MeshRenderer>()) mesh->material().setColor("_BaseColor", tint);
    block.setLocalPosition(position);
    block.setLocalScale(scale);
    if (LevelEndingMultipl* pay = block.component<LevelEndingMultipl>()) {
        pay->multiPl = multiplier;
        if (Text* label = pay->text.get()) label->setText("x" + formatInt(multiplier));
    }
    block.setActive(true);
    return &block;
}

void LevelEnding::SpawnLevelEnding() {
    // Checked by the loader; a runway assembled in code without them lays nothing.
    if (colors.empty() || !(minDz > 0) || !levelEndingMultipl.isLive()) return;
    const int n = static_cast<int>(colors.size());
    Random& random = gameRandom();
    const int c = stepLength();
    float d = 20;
    int e = 1;
    int k = 0;
    if (maxZ > 20) {
        do {
            const float gap = random.range(minDz, maxDz);
            if ((k + 1) % c == 0) ++e;
            const float x = k % 2 == 0 ? random.range(-maxX, -minX_) : random.range(minX_, maxX);
            d += gap;
            const int m = random.range(minMultipl_, std::min(e, maxMultipl_));
            const float s = maxScale_ - ((maxScale_ - minScale_) / static_cast<float>(maxMultipl_)) * static_cast<float>(m);
            // A multiplier outside the list's reach keeps the template's own colour.
            const int tint = m & n;
            const Color colour = tint >= 0 && tint < n ? colors[static_cast<std::size_t>(tint)] : Color::white();
            layBlock({x, 0, d}, scaleVector_ * s + yScale_, m, colour);
            const float dx = random.range(-minX_, minX_);
            if (const SceneObject* gem = diamond.get())
                for (float z = d - gap * 0.5f; z < d - 2; z += 2) {
                    SceneObject& copy = world().copy(*gem, &object());
                    copy.setLocalPosition({dx, 0, z});
                    ++diamonds_;
                }
            ++k;
        } while (d < maxZ);
    }
    const float gap = random.range(minDz, maxDz);
    layBlock({0, 0, d + gap}, scaleVector_ * 15.0f + yScale_, maxMultipl_, colors.back());
}

}  // namespace qf
