#pragma once
// Makes an interface element (or any scene object) breathe: its scale grows to an upper bound,
// shrinks to a lower one, and repeats, by a fixed step per frame. In waiting mode it holds its
// peak for a while after a number of pulses; in combo mode each activation grows from nothing
// and the end of the pause hides the element. Switched on by enabling it.
#include <cstdint>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class BtnPulse : public Component {
public:
    bool combo = false;           ///< start from ratio 0 on each activation; hide after a pause
    float approachSpeed = 0.02f;  ///< change of the ratio per frame
    float growthBound = 2;
    float shrinkBound = 0.5f;
    float currentRatio = 1;  ///< the element's scale is the base scale times this
    bool wait = false;       ///< pause after waitCounter pulses
    int32_t waitCounter = 3;
    float waitSeconds = 2;    ///< seconds of scaled game time
    bool otherScale = false;  ///< base scale from the element's own scale, not (1, 1, 1)
    // A pulse switched on during play (by a pulse zone) belongs to that level: when it ends, and
    // when the next is prepared, the element gets back the scale and ratio it had when the pulse
    // was switched on, and the pulse switches off; the next level starts from rest.
    bool forOneLevel = false;

    static void describe(Fields<BtnPulse>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void everyFrame() override;
    void checkLoaded() const override;

    void Settle();

private:
    void growStep();
    void shrinkStep();
    void applyScale();

    int32_t counter_ = 0;  // pulses completed in the current cycle
    Handle<SceneObject> targetObject_;
    bool grow_ = true;
    bool shrink_ = false;
    float epsilon_ = 0.01f;  // how near a bound counts as reaching it
    float timer_ = 0;        // time spent in the current pause
    Vec3 scaleVector_{1, 1, 1};
    Vec3 restScale_{1, 1, 1};  // the element's scale when the pulse was switched on
    float restRatio_ = 1;
};

}  // namespace qf
