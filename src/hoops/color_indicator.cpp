#include "hoops/color_indicator.hpp"

#include <algorithm>

#include "flow/game_manager.hpp"
#include "hoops/drone_control.hpp"
#include "hoops/waypoints.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void ColorIndicator::describe(Fields<ColorIndicator>& f) {
    f.set("goodColor", &ColorIndicator::goodColor);
    f.set("badColor", &ColorIndicator::badColor);
    f.set("textHint", &ColorIndicator::textHint);
    f.set("sprite", &ColorIndicator::sprite);
    f.state("timer", &ColorIndicator::timer_);
    f.state("game", &ColorIndicator::game_);
    f.set("changeSpeed", &ColorIndicator::changeSpeed).atLeast(0);
    f.set("route", &ColorIndicator::route);
    f.set("levelRoute", &ColorIndicator::levelRoute);
    f.state("missed", &ColorIndicator::missed_);
}

void ColorIndicator::whenEnabled() {
    listen<&ColorIndicator::HoopCheck>(world().events<DroneControlEvents>().OnHoopChecked);
}

void ColorIndicator::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void ColorIndicator::everyFrame() {
    const GameManager* game = game_.get();
    if (!game || game->gameOver) {
        if (SceneObject* hint = textHint.get()) hint->setActive(false);
        timer_ = 0;
        nextRing_ = 0;
        missed_ = false;
        return;
    }
    if (const Waypoints* rings = Waypoints::choose(world(), route, levelRoute)) {
        if (flewPastARing(*rings) && !missed_) {
            // Drift from the miss on, not after the grace a passed hoop gives.
            missed_ = true;
            timer_ = std::max(timer_, 0.0f);
        }
        if (!missed_) {
            LerpColor(std::min(timer_, 0.0f));
            return;
        }
    }
    timer_ += time().deltaTime * changeSpeed;
    LerpColor(timer_);
}

bool ColorIndicator::flewPastARing(const Waypoints& rings) {
    // How far beyond a ring's plane the drone must be before the ring counts as flown past;
    // the hoop trigger has fired well before that.
    constexpr float kBeyond = 1.0f;
    const std::vector<Handle<SceneObject>>& points = rings.waypoints;
    const Vec3 at = object().position();
    bool missed = false;
    for (; nextRing_ < points.size(); ++nextRing_) {
        const SceneObject* p = points[nextRing_].get();
        // Passed rings are hidden, and so are the route points that carry none.
        if (!p || !p->activeInHierarchy()) continue;
        // Route points face the point before them, so the flight runs along -forward.
        if (dot(at - p->position(), -p->forward()) < kBeyond) break;
        missed = true;
    }
    return missed;
}

void ColorIndicator::LerpColor(float t) {
    const float drift = clamp01(t);
    if (SpriteRenderer* s = sprite.get()) s->color = lerp(goodColor, badColor, drift);
    if (SceneObject* hint = textHint.get()) hint->setActive(drift > 0.8f);
}

}  // namespace qf
