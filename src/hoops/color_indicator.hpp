#pragma once
// A live hint during flight: a sprite drifting from good to bad, snapping back at each hoop,
// with a hint object shown when nearly bad. With a route it drifts only once a ring has been
// flown past without passing through it, so rings far apart never nag a pilot who takes them
// all; without one it drifts with the time since the last hoop.
#include "platform/math/color.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class SpriteRenderer;
class Waypoints;

class ColorIndicator : public Component {
public:
    Color goodColor;
    Color badColor;
    Handle<SceneObject> textHint;  ///< shown while the drift is above 0.8
    Handle<SpriteRenderer> sprite;
    float changeSpeed = 0;    ///< drift per second of scaled time
    Handle<Waypoints> route;  ///< optional: the rings, in flight order
    bool levelRoute = false;  ///< watch the rings of the level's own route instead of `route`

    static void describe(Fields<ColorIndicator>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void HoopCheck() {
        timer_ = -0.7f;
        missed_ = false;
    }
    void LerpColor(float t);

    float timer() const { return timer_; }
    bool missed() const { return missed_; }

private:
    // Moves past the rings behind the drone; true when one of them was still up (missed).
    bool flewPastARing(const Waypoints& rings);

    float timer_ = 0;  // unbounded; clamped only where it is used
    Handle<GameManager> game_;
    std::size_t nextRing_ = 0;  // route index from which rings may still be ahead
    bool missed_ = false;       // a ring was missed since the last hoop passed
};

}  // namespace qf
