#pragma once
// A gloss highlight sweeping across its parent (inside a mask, say) at a constant speed,
// jumping back to its start each time it passes the mirror point of the start. It may park
// at the start while the level is over.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class RectArea;

class ShineImage : public Component {
public:
    bool moveUp = false;          ///< along local y when true, along local x when false
    bool stopOnGameOver = false;  ///< parked at the start while no level is played
    float moveSpeed = 0;          ///< local units per second
    /// Start of the sweep in the parent's space, on the negative side of the moving axis;
    /// the sweep ends at its mirror point through the parent's origin.
    Vec2 startPos{0, 0};

    static void describe(Fields<ShineImage>& f);

    void whenCreated() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

private:
    void park();

    Handle<GameManager> game_;
    Handle<RectArea> rect_;
};

}  // namespace qf
