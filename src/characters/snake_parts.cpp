/*
 * Lays a chain of scene objects from a root towards a target, anew in each frame. Part 0 is pinned
 * to the root and each later part glides towards a point one step beyond its predecessor, so the
 * list has to run from root to tip: a part reads the position its predecessor was given just
 * before. A strike puts the tip back on the root before the chain is laid, and it glides out again
 * from there. Preparing a level makes the same reset, and the start of play marks its frame so
 * that the starting press is not taken for a tap.
 */
#include "characters/snake_parts.hpp"

#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/math/numeric.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void SnakeParts::describe(Fields<SnakeParts>& f) {
    f.set("targetPart", &SnakeParts::targetPart);
    f.set("firstPart", &SnakeParts::firstPart);
    f.set("minDistance", &SnakeParts::minDistance);
    f.set("_allBodyParts", &SnakeParts::_allBodyParts).nonEmpty();
    f.set("followSpeed", &SnakeParts::followSpeed).atLeast(0);
    f.set("lastBoneSpeed", &SnakeParts::lastBoneSpeed).atLeast(0);
    f.state("direction", &SnakeParts::direction_);
    f.set("allParts", &SnakeParts::allParts);
    f.state("amount", &SnakeParts::amount_);
    f.set("tapTime", &SnakeParts::tapTime).atLeast(0);
    f.set("tapSlop", &SnakeParts::tapSlop).atLeast(0);
    f.set("canvas", &SnakeParts::canvas);
    f.state("strikes", &SnakeParts::strikes_);
}

void SnakeParts::checkLoaded() const {
    requireSet(targetPart, "targetPart");
    requireSet(firstPart, "firstPart");
    requireSet(allParts, "allParts");
    requireEntries(_allBodyParts, "_allBodyParts");
}

void SnakeParts::whenCreated() { reset(); }

void SnakeParts::whenEnabled() {
    auto& events = world().events<GameManagerEvents>();
    listen<&SnakeParts::OnPrepareLevel>(events.OnPrepareLevel);
    listen<&SnakeParts::PlayStarts>(events.OnNextLevel);
}

// Forgetting the touch in progress keeps a tap begun before play from striking when it is lifted.
void SnakeParts::PlayStarts() {
    startFrame_ = time().frameCount;
    tapping_ = false;
}

void SnakeParts::OnPrepareLevel() {
    reset();
    if (SceneObject* container = allParts.get()) container->setActive(true);
}

void SnakeParts::reset() {
    // The index of the tip and also the number of gaps between parts: five parts give 4, and an
    // empty chain gives -1, which everyFrame tests for.
    amount_ = static_cast<int>(_allBodyParts.size()) - 1;
    // An empty chain has no tip to place.
    if (amount_ < 0) return;
    SceneObject* tip = _allBodyParts[amount_].get();
    const SceneObject* root = firstPart.get();
    if (tip && root) tip->setPosition(root->position());
}

void SnakeParts::everyFrame() {
    const SceneObject* root = firstPart.get();
    const SceneObject* target = targetPart.get();
    // strikes() comes first in the condition because it also tracks the touch; behind the other
    // tests it would miss frames whenever they fail.
    if (strikes() && amount_ >= 0 && root)
        if (SceneObject* tip = _allBodyParts[amount_].get()) tip->setPosition(root->position());
    if (SceneObject* container = allParts.get()) container->setActive(true);
    if (amount_ < 0 || !root || !target) return;
    // A chain of one part has no gap to divide the reach by: it sits on the root.
    direction_ = amount_ > 0 ? (target->position() - root->position()) / static_cast<float>(amount_) : Vec3{};
    if (SceneObject* first = _allBodyParts[0].get()) first->setPosition(root->position());
    for (std::size_t i = 0; i + 1 < _allBodyParts.size(); ++i) {
        SceneObject* current = _allBodyParts[i + 1].get();
        const SceneObject* previous = _allBodyParts[i].get();
        if (current && previous) SetPos(*current, *previous, false);
    }
}

bool SnakeParts::strikes() {
    const InputState& input = world().input();
    if (!(tapTime > 0)) return input.pointerPressed();
    if (input.pointerPressed()) {
        // The press that starts the level is the menu's, not a strike, whichever of this and
        // the start area runs first in the frame.
        const GameManager* game = world().instance<GameManager>();
        tapping_ = (!game || !game->gameOver) && time().frameCount != startFrame_;
        pressedFor_ = 0;
        travelled_ = 0;
    }
    if (!tapping_) return false;
    const Canvas* units = canvas.get();
    const float scale = units && units->scaleFactor() > 0 ? units->scaleFactor() : 1;
    pressedFor_ += time().unscaledDeltaTime;
    // The length of the path is summed, not the distance from the press, so moving out and back
    // counts twice. At a canvas scale of 2, 30 pixels add 15 units.
    travelled_ += length(input.touchDelta()) / scale;
    // The press frame has already added its own duration, so one frame is allowed on top: with
    // tapTime 0.2 and frames of 0.016 s the limit is 0.216 s. Testing before the release check
    // means a touch that passes a limit in its last frame does not strike.
    if (pressedFor_ > tapTime + time().unscaledDeltaTime || travelled_ > tapSlop) tapping_ = false;
    if (!input.pointerReleased() || !tapping_) return false;
    tapping_ = false;
    ++strikes_;
    return true;
}

void SnakeParts::SetPos(SceneObject& currentBody, const SceneObject& prevBody, bool isLast) {
    // With the root at z 0, the target at z 8 and five parts, direction_ is 2 along z. A
    // minDistance of 0.5 then puts each goal 1 beyond the predecessor, and the chain settles with
    // its tip at z 4.
    const Vec3 goal = prevBody.position() + direction_ * minDistance;
    const float rate = isLast && _allBodyParts.size() > 2 ? lastBoneSpeed : followSpeed;
    // Each call closes a fraction of the remaining gap: a rate of 10 with a fixed step of 0.02 s
    // closes a fifth of it.
    currentBody.setPosition(lerp(currentBody.position(), goal, rate * time().fixedDeltaTime));
    const Vec3 towards = prevBody.position() - currentBody.position();
    // On top of its predecessor there is no way to face.
    if (sqrLength(towards) >= kVecEqualSqrEpsilon) currentBody.lookAt(prevBody.position());
}

}  // namespace qf
