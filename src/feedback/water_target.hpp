#pragma once
// Something to hose: the jet landing on its object (or a child's collider) soaks it, a fill
// inside it rises with the soaking, and once it has had soakTime seconds of water it is
// filled and runs its bound reactions (a burst, tipping over, a light) once.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class WaterTarget : public Component {
public:
    float soakTime = 1;        ///< seconds of jet it takes to fill
    Handle<SceneObject> fill;  ///< optional: grows in height from nothing as it fills
    Actions onFilled;          ///< run once, the frame it fills

    static void describe(Fields<WaterTarget>& f);
    void beforeFirstFrame() override;

    /// Takes dt seconds of water; the frame it fills, the reactions run.
    void soak(float dt);
    bool filled() const { return filled_; }
    float share() const { return soaked_ / soakTime; }

private:
    void showFill();

    float soaked_ = 0;
    bool filled_ = false;
    Vec3 fullScale_{1, 1, 1};  // the fill's scale as the data gives it: its full height
    bool measured_ = false;
};

}  // namespace qf
