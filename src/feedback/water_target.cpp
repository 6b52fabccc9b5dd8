/*
 * Adds up seconds of water until soakTime is reached, scaling the fill's height by the share so
 * far and running the reactions once.
 */
#include "feedback/water_target.hpp"

#include <algorithm>

#include "platform/scene/scene_object.hpp"

namespace qf {

void WaterTarget::describe(Fields<WaterTarget>& f) {
    f.set("soakTime", &WaterTarget::soakTime).positive();
    f.set("fill", &WaterTarget::fill);
    f.set("onFilled", &WaterTarget::onFilled);
    f.state("soaked", &WaterTarget::soaked_);
    f.state("filled", &WaterTarget::filled_);
}

void WaterTarget::beforeFirstFrame() {
    if (SceneObject* o = fill.get()) {
        fullScale_ = o->localScale();
        measured_ = true;
    }
    showFill();
}

void WaterTarget::soak(float dt) {
    // Written as a negation so that a NaN step is refused too.
    if (filled_ || !(dt > 0)) return;
    soaked_ = std::min(soaked_ + dt, soakTime);
    showFill();
    if (soaked_ >= soakTime) {
        // Set before the reactions, so a reaction that soaks this target again returns at once.
        filled_ = true;
        invokeActions(onFilled);
    }
}

void WaterTarget::showFill() {
    SceneObject* o = fill.get();
    if (!o || !measured_) return;
    // A sliver at empty: a zero scale would leave the fill's normals undefined.
    const float f = std::max(share(), 0.02f);
    o->setLocalScale({fullScale_.x, fullScale_.y * f, fullScale_.z});
}

}  // namespace qf
