#pragma once
// The settings panel's sound icon: shows the "on" or the "off" picture for the listener volume
// each time it is shown, and swaps them when pressed (the volume itself is the game manager's).
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class SoundButton : public Component {
public:
    Handle<SceneObject> activeObject;   ///< shown while sound is on
    Handle<SceneObject> disableObject;  ///< shown while sound is off

    static void describe(Fields<SoundButton>& f);

    void whenEnabled() override;
    void checkLoaded() const override;

    void ToggleButton();
};

}  // namespace qf
