/*
 * Swings a ratio between two bounds and writes the object's scale as a base scale times that
 * ratio. everyFrame runs growStep or shrinkStep by the phase flags, which flip within epsilon_ of
 * a bound, and in waiting mode counts peaks until a pause is due. A pulse for one level also
 * listens for the level's end and the next preparation, when Settle undoes it.
 */
#include "feedback/btn_pulse.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void BtnPulse::describe(Fields<BtnPulse>& f) {
    f.set("combo", &BtnPulse::combo);
    f.set("approachSpeed", &BtnPulse::approachSpeed).positive();
    f.set("growthBound", &BtnPulse::growthBound).atLeast(0);
    f.set("shrinkBound", &BtnPulse::shrinkBound).atLeast(0);
    f.set("currentRatio", &BtnPulse::currentRatio).atLeast(0);
    f.set("wait", &BtnPulse::wait);
    f.state("counter", &BtnPulse::counter_);
    f.set("waitCounter", &BtnPulse::waitCounter).positive();
    f.set("waitSeconds", &BtnPulse::waitSeconds).atLeast(0);
    f.state("targetObject", &BtnPulse::targetObject_);
    f.state("grow", &BtnPulse::grow_);
    f.state("shrink", &BtnPulse::shrink_);
    f.state("epsilon", &BtnPulse::epsilon_);
    f.state("timer", &BtnPulse::timer_);
    f.state("scaleVector", &BtnPulse::scaleVector_);
    f.set("otherScale", &BtnPulse::otherScale);
    f.set("forOneLevel", &BtnPulse::forOneLevel);
    f.state("restScale", &BtnPulse::restScale_);
    f.state("restRatio", &BtnPulse::restRatio_);
}

void BtnPulse::whenCreated() { targetObject_ = &object(); }

void BtnPulse::whenEnabled() {
    timer_ = 0;
    counter_ = 0;
    if (combo) currentRatio = 0;
    scaleVector_ = otherScale ? object().localScale() : Vec3{1, 1, 1};
    // The phase flags carry over, so a pulse switched off mid-grow goes on growing.
    if (!forOneLevel) return;
    restScale_ = object().localScale();
    // Read after the combo reset above, so a combo pulse settles at ratio 0.
    restRatio_ = currentRatio;
    listen<&BtnPulse::Settle>(world().events<GameManagerEvents>().OnLevelEnd);
    listen<&BtnPulse::Settle>(world().events<GameManagerEvents>().OnPrepareLevel);
}

void BtnPulse::Settle() {
    object().setLocalScale(restScale_);
    currentRatio = restRatio_;
    // The flags outlast a disable, so they are set back here to make the next activation begin by
    // growing.
    grow_ = true;
    shrink_ = false;
    setEnabled(false);
}

void BtnPulse::checkLoaded() const {
    // Bounds this close would be reached from both sides at once: the element would flicker.
    if (!(growthBound > shrinkBound + 2 * epsilon_))
        throw DataError("fields.growthBound: must be more than shrinkBound by over 0.02");
}

void BtnPulse::applyScale() {
    if (SceneObject* target = targetObject_.get()) target->setLocalScale(scaleVector_ * currentRatio);
}

void BtnPulse::growStep() {
    currentRatio = moveTowards(currentRatio, growthBound, approachSpeed);
    applyScale();
}

void BtnPulse::shrinkStep() {
    currentRatio = moveTowards(currentRatio, shrinkBound, approachSpeed);
    applyScale();
    // A combo shown again after its pause arrives here from ratio 0 with the shrink flag still
    // set: the step moves it up towards shrinkBound, still under this limit, so growing takes over
    // in the next frame.
    if (currentRatio < shrinkBound + epsilon_) {
        grow_ = true;
        shrink_ = false;
    }
}

void BtnPulse::everyFrame() {
    if (wait && counter_ >= waitCounter) {
        // Paused at the peak; nothing is scaled until the pause is over.
        timer_ += time().deltaTime;
        if (timer_ > waitSeconds) {
            timer_ = 0;
            counter_ = 0;
            // Without combo the object stays active and goes on from the peak by shrinking.
            object().setActive(!combo);
        }
        return;
    }
    if (!grow_) return shrinkStep();
    // With the default values, growing from 1 to 2 in steps of 0.02 takes 50 frames, and shrinking
    // from there to 0.5 takes 75.
    growStep();
    if (currentRatio > growthBound - epsilon_) {
        grow_ = false;
        shrink_ = true;
        if (wait) ++counter_;
    }
}

}  // namespace qf
