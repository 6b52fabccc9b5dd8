#pragma once
// A joystick shown under the finger, hidden on release, let go of when a level ends.
#include "characters/joystick.hpp"

namespace qf {

class FloatingJoystick : public Joystick {
public:
    static void describe(Fields<FloatingJoystick>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void pointerDown(const PointerEvent& event) override;
    void pointerUp(const PointerEvent& event) override;
    /// Releases the stick as a press and lift at the screen origin would.
    void LevelEnd();
    void drag(const PointerEvent& event) override;

private:
    // A level end lets go of the stick; the finger still down must not take it back.
    bool letGo_ = false;
};

}  // namespace qf
