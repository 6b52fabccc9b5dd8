#pragma once
// One button of the settings panel: grows into view when shown and shrinks away, then
// hides, when the panel closes. Steps are per rendered frame, not per second.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Configbtn : public Component {
public:
    float approachSpeed = 0.2f;  ///< change of the ratio per frame
    float growthBound = 1;       ///< full-size ratio
    float shrinkBound = 0;       ///< closed ratio
    /// The local scale is the base scale times this; kept across activations.
    float currentRatio = 1;
    bool grow = true;
    bool shrink = false;

    static void describe(Fields<Configbtn>& f);

    void whenEnabled() override;
    void everyFrame() override;

private:
    float epsilon_ = 0.01f;  // tolerance for reaching a bound
    Vec3 scaleVector_{1, 1, 1};
};

}  // namespace qf
