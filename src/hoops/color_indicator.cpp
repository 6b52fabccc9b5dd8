#include "hoops/color_indicator.hpp"

#include "flow/game_manager.hpp"
#include "hoops/drone_control.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void ColorIndicator::describe(Fields<ColorIndicator>& f) {
    f.set("goodColor", &ColorIndicator::goodColor);
    f.set("badColor", &ColorIndicator::badColor);
    f.set("textHint", &ColorIndicator::textHint);
    f.set("sprite", &ColorIndicator::sprite);
    f.state("timer", &ColorIndicator::timer_);
    f.state("game", &ColorIndicator::game_);
    f.set("changeSpeed", &ColorIndicator::changeSpeed).atLeast(0);
}

void ColorIndicator::whenEnabled() { listen<&ColorIndicator::HoopCheck>(DroneControl::OnHoopChecked); }

void ColorIndicator::beforeFirstFrame() { game_ = GameManager::Instance; }

void ColorIndicator::everyFrame() {
    const GameManager* game = game_.get();
    if (!game || game->gameOver) {
        if (SceneObject* hint = textHint.get()) hint->setActive(false);
        timer_ = 0;
        return;
    }
    timer_ += time().deltaTime * changeSpeed;
    LerpColor(timer_);
}

void ColorIndicator::LerpColor(float t) {
    const float drift = clamp01(t);
    if (SpriteRenderer* s = sprite.get()) s->color = lerp(goodColor, badColor, drift);
    if (SceneObject* hint = textHint.get()) hint->setActive(drift > 0.8f);
}

}  // namespace qf
