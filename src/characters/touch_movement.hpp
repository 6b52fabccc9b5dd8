#pragma once
// The one input reader that lives across scene loads: each frame of play it turns swipes of
// the first touch, the arrow keys or a horizontal drag into a direction and a step size that
// a level's movement component may poll.
#include <span>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class InputState;

/// The world's instance (World::instance) is the first live reader; it survives scene loads and
/// later ones destroy their own object.
class TouchMovement : public Component {
public:
    enum class InputType { Touch, Arrows, Mouse };
    enum class Direction { left, right, up, down, none };

    Direction direction = Direction::none;  ///< recognised in the current frame
    float minMovement = 0.1f;               ///< pixels a touch must move along its main axis in one frame
    InputType inputType = InputType::Touch;
    float maxDelta = 5;  ///< step size of a recognised input; the bound of the drag step
    float delta = 0;     ///< step size of the current frame

    static void describe(Fields<TouchMovement>& f);

    void whenCreated() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    /// The swipe a touch's movement in one frame makes: the main axis must be strictly longer
    /// than the other and than minMovement.
    static Direction swipeDirection(Vec2 movement, float minMovement);
    /// The first held arrow key in the order left, right, up, down.
    static Direction arrowDirection(const InputState& input);

private:
    void GetInput();
    float GetMouseInput();

    Handle<GameManager> game_;
    float xMovement_ = 0;
};

QF_ENUM_MEMBERS(TouchMovement::InputType, {"Touch", TouchMovement::InputType::Touch},
                {"Arrows", TouchMovement::InputType::Arrows}, {"Mouse", TouchMovement::InputType::Mouse});

QF_ENUM_MEMBERS(TouchMovement::Direction, {"left", TouchMovement::Direction::left},
                {"right", TouchMovement::Direction::right}, {"up", TouchMovement::Direction::up},
                {"down", TouchMovement::Direction::down}, {"none", TouchMovement::Direction::none});

}  // namespace qf
