/*
 * Steers the water jet by dragging, spends a limited supply while it flows, and decides the level.
 * Game events drive the outer cycle: Reset() restores the starting state, Begin() also collects
 * the targets, and End() lets a running jet dissolve. In between, everyFrame() turns input into
 * flow and aim, soaks the target hit, updates both bars and fires one of two action lists.
 * flowing_ mirrors the jet's state, and decided_ ends the play part of the frame until the next
 * Reset().
 */
#include "feedback/water_aim.hpp"

#include <algorithm>

#include "feedback/water_laser.hpp"
#include "feedback/water_target.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/image.hpp"

namespace qf {

void WaterAim::describe(Fields<WaterAim>& f) {
    f.set("laser", &WaterAim::laser);
    f.set("reach", &WaterAim::reach).positive();
    f.set("degreesPerPixel", &WaterAim::degreesPerPixel).atLeast(0);
    f.set("yawLimit", &WaterAim::yawLimit).range(0, 180);
    f.set("pitchUp", &WaterAim::pitchUp).range(0, 89);
    f.set("pitchDown", &WaterAim::pitchDown).range(0, 89);
    // Positive because the gauge divides by it. The supply is counted in seconds of flow.
    f.set("water", &WaterAim::water).positive();
    f.set("dissolveTime", &WaterAim::dissolveTime).atLeast(0);
    f.set("gauge", &WaterAim::gauge);
    f.set("gaugeRoot", &WaterAim::gaugeRoot);
    f.set("progress", &WaterAim::progress);
    f.set("onAllFilled", &WaterAim::onAllFilled);
    f.set("onEmpty", &WaterAim::onEmpty);
    f.state("waterLeft", &WaterAim::waterLeft_);
    f.state("yaw", &WaterAim::yaw_);
    f.state("pitch", &WaterAim::pitch_);
    f.state("flowing", &WaterAim::flowing_);
    f.state("targets", &WaterAim::targets_);
    f.state("filledTargets", &WaterAim::filledCount_);
    f.state("decided", &WaterAim::decided_);
    f.operation("Begin", &WaterAim::Begin);
    f.operation("Reset", &WaterAim::Reset);
    f.operation("End", &WaterAim::End);
}

void WaterAim::whenEnabled() {
    listen<&WaterAim::Begin>(world().events<GameManagerEvents>().OnNextLevel);
    listen<&WaterAim::Reset>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&WaterAim::End>(world().events<GameManagerEvents>().OnLevelEnd);
}

void WaterAim::beforeFirstFrame() {
    // Must be read before Reset(), which writes home_ back to the object.
    home_ = object().localEuler();
    if (!laser.get()) laser = object().component<WaterLaser>();
    waterLeft_ = water;
    Reset();
}

WaterLaser* WaterAim::jet() const { return laser.get(); }

bool WaterAim::playing() const {
    const GameManager* game = world().instance<GameManager>();
    return game && !game->gameOver && game->pageState() == PageState::Play;
}

void WaterAim::Begin() {
    Reset();
    countTargets();
}

void WaterAim::Reset() {
    // Negative means that no delayed stop is pending.
    stopIn_ = -1;
    decided_ = false;
    yaw_ = pitch_ = 0;
    waterLeft_ = water;
    filledCount_ = 0;
    object().setLocalEuler(home_);
    if (WaterLaser* l = jet()) l->Rearm();
    flowing_ = true;  // so that the stop below also quiets the effects
    setFlow(false);
    if (InterfaceImage* g = gauge.get()) g->setFillAmount(1);
    if (InterfaceImage* p = progress.get()) p->setFillAmount(0);
}

void WaterAim::countTargets() {
    // Once per level, as the level starts: its content is built by then.
    targets_.clear();
    // Only targets active at this moment count towards the level; one enabled later is not added.
    for (Component* c : world().components())
        if (auto* t = dynamic_cast<WaterTarget*>(c); t && t->isActiveAndEnabled()) targets_.emplace_back(t);
}

void WaterAim::End() {
    WaterLaser* l = jet();
    if (!l) return;
    if (flowing_) {
        // The jet as it was, eaten away from the nozzle; the water stops once it is gone.
        l->DisablePrepare();
        // everyFrame() counts this down. With 0.5 and frames of 0.2 s it goes 0.3, 0.1, -0.1, and
        // the water stops on the third frame.
        stopIn_ = dissolveTime;
    } else {
        l->StopWater();
    }
    // Written directly because setFlow(false) would stop the water at once and cut the dissolve
    // short.
    flowing_ = false;
}

void WaterAim::setFlow(bool on) {
    // Acts on changes only, so holding the pointer does not set the jet up again each frame.
    if (on == flowing_) return;
    flowing_ = on;
    WaterLaser* l = jet();
    if (!l) return;
    l->MaxLength = on ? reach : 0;
    if (!on) l->StopWater();
}

void WaterAim::turn(float dx, float dy) {
    // yaw_ and pitch_ are offsets from home_, so the limits are relative to the starting pose. At
    // 0.1 degrees per pixel, a 50-pixel drag up changes pitch_ by -5.
    yaw_ = std::clamp(yaw_ + dx * degreesPerPixel, -yawLimit, yawLimit);
    // The screen's y grows upwards and a positive pitch looks down: a drag up lifts the jet.
    pitch_ = std::clamp(pitch_ - dy * degreesPerPixel, -pitchUp, pitchDown);
    object().setLocalEuler({home_.x + pitch_, home_.y + yaw_, home_.z});
}

void WaterAim::soakLanded(float dt) {
    WaterLaser* l = jet();
    SceneObject* landed = l ? l->landedOn() : nullptr;
    if (!landed) return;
    // The jet may land on a child object, so the target is looked up through its parents.
    if (WaterTarget* t = landed->componentInParent<WaterTarget>()) t->soak(dt);
}

void WaterAim::everyFrame() {
    const float dt = time().deltaTime;
    // Placed ahead of the playing() test because the dissolve runs after the level has ended.
    if (stopIn_ >= 0) {
        stopIn_ -= dt;
        if (stopIn_ < 0)
            if (WaterLaser* l = jet()) l->StopWater();
    }
    if (GameManager* game = world().instance<GameManager>())
        if (SceneObject* root = gaugeRoot.get(); root && root->activeSelf() != !game->gameOver)
            root->setActive(!game->gameOver);
    if (!playing() || decided_) return;

    const InputState& input = world().input();
    // An empty supply shuts the flow off even while the pointer is held.
    setFlow(input.pointerHeld() && waterLeft_ > 0);
    if (flowing_) {
        const Vec2 d = input.touchDelta();
        turn(d.x, d.y);
        // The frame's water reaches what the jet found at the end of the last frame.
        soakLanded(dt);
        // Clamped at zero so that the gauge fraction cannot go negative.
        waterLeft_ = std::max(0.0f, waterLeft_ - dt);
    }

    // Counted afresh each frame, so the figure follows the targets' present state.
    filledCount_ = 0;
    for (const auto& h : targets_)
        if (const WaterTarget* t = h.get(); t && t->filled()) ++filledCount_;
    if (InterfaceImage* g = gauge.get()) g->setFillAmount(waterLeft_ / water);
    if (InterfaceImage* p = progress.get())
        p->setFillAmount(targets_.empty() ? 0.0f
                                          : static_cast<float>(filledCount_) / static_cast<float>(targets_.size()));

    // Tested before the supply, so filling the last target with the last of the water counts as
    // success. The empty check matters because 0 of 0 would otherwise succeed at once.
    if (!targets_.empty() && filledCount_ == static_cast<int>(targets_.size())) {
        // Set before the actions run, so neither list can fire again until Reset() clears it.
        decided_ = true;
        invokeActions(onAllFilled);
    } else if (waterLeft_ <= 0) {
        decided_ = true;
        invokeActions(onEmpty);
    }
}

}  // namespace qf
