#pragma once
// A live hint during flight: a sprite drifting from good to bad as time passes since the
// last hoop, snapping back at each hoop, with a hint object shown when nearly bad.
#include "platform/math/color.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class SpriteRenderer;

class ColorIndicator : public Component {
public:
    Color goodColor;
    Color badColor;
    Handle<SceneObject> textHint;  ///< shown while the drift is above 0.8
    Handle<SpriteRenderer> sprite;
    float changeSpeed = 0;         ///< drift per second of scaled time

    static void describe(Fields<ColorIndicator>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void HoopCheck() { timer_ = -0.7f; }
    void LerpColor(float t);

    float timer() const { return timer_; }

private:
    float timer_ = 0;  // unbounded; clamped only where it is used
    Handle<GameManager> game_;
};

}  // namespace qf
