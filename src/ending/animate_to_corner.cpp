/*
 * Runs one reward's flight as a routine started on enabling, with the payment kept apart in
 * arrive. The routine gets there by coming close to the meter, or by running out of steps or
 * losing its target. The settle event is the other way in: it stops the routine and pays at once
 * if pending_ says the coin is still owed.
 */
#include "ending/animate_to_corner.hpp"

#include <cmath>

#include "flow/game_manager.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void AnimateToCorner::describe(Fields<AnimateToCorner>& f) {
    f.set("meter", &AnimateToCorner::meter);
    f.state("spread", &AnimateToCorner::spread_);
    f.state("speed", &AnimateToCorner::speed_);
    f.state("step", &AnimateToCorner::step_);
    f.state("pending", &AnimateToCorner::pending_);
    f.operation("DiamondAnimation", &AnimateToCorner::DiamondAnimation);
}

void AnimateToCorner::checkLoaded() const { requireSet(meter, "meter"); }

void AnimateToCorner::whenEnabled() {
    // Zero scale hides the object while leaving it active.
    object().setLocalScale({0, 0, 0});
    object().setLocalPosition({0, 0, 0});
    pending_ = true;
    listen<&AnimateToCorner::Settle>(world().events<GameManagerEvents>().OnSettleRewards);
    startRoutine(DiamondAnimation());
}

void AnimateToCorner::Settle() {
    if (!pending_) return;
    stopAllRoutines();
    arrive();
}

void AnimateToCorner::arrive() {
    // Cleared before the credit, so a Settle that comes later returns at its guard instead of
    // paying again.
    pending_ = false;
    object().setActive(false);
    if (GameManager* game = world().instance<GameManager>()) game->OnCoinCollect(1);
}

// The pauses are made per wait rather than kept: a wait is a small value, so nothing is allocated.
Routine AnimateToCorner::DiamondAnimation() {
    step_ = 0;
    co_await realSeconds(0.5f);
    object().setLocalScale({30, 30, 30});
    Random& random = gameRandom(world());
    spread_.x = static_cast<float>(random.range(-400, 400));
    spread_.y = static_cast<float>(random.range(-400, 400));
    for (int i = 0; i < 25; ++i) {
        const Vec3 at = object().localPosition();
        // Each frame closes a share of the remaining gap: at 0.02 s a frame that is 20%, so 25
        // frames leave about 0.4% of it.
        const Vec2 p = lerp(Vec2{at.x, at.y}, spread_, time().deltaTime * 10);
        object().setLocalPosition({p.x, p.y, 0});
        co_await endOfFrame();
    }
    co_await realSeconds(0.5f);
    speed_ = random.range(3, 10);
    for (step_ = 0; step_ < 200; ++step_) {
        const SceneObject* target = meter.get();
        // A counter that went away leaves nothing to fly to: the diamond pays where it is.
        if (!target) break;
        object().setPosition(
            lerp(object().position(), target->position(), time().deltaTime * static_cast<float>(speed_)));
        // The steps shrink with the gap, so arrival is a tolerance, tested on x alone.
        if (std::abs(object().position().x - target->position().x) < 0.1f) {
            arrive();
            co_return;
        }
        co_await endOfFrame();
    }
    // Reached after 200 steps or without a target; an object hidden by then, itself or through a
    // parent, is not paid here.
    if (object().activeInHierarchy()) arrive();
}

}  // namespace qf
