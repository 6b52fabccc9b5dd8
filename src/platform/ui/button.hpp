#pragma once
// A button: a tap released over the same button that was pressed invokes its actions.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Button final : public Component {
public:
    Actions onClick;  ///< invoked in order on a click
    bool interactable = true;

    static void describe(Fields<Button>& f);

    /// Invokes onClick when the button is interactable and taking part in the scene.
    void click();
};

}  // namespace qf
