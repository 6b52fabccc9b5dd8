#pragma once
// A joystick shown under the finger, hidden on release, let go of when a level ends.
#include <cstdint>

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
    /// The finger that started the level, still down, takes the stick where it is, so it
    /// steers from its first move without being lifted and put down again.
    void TakeStartFinger();
    void drag(const PointerEvent& event) override;

    /// Upward finger speed, canvas units per second, that counts as a flick up; 0: none do.
    float flickSpeed = 0;
    /// True once for each flick up since the last call: a phone's jump button.
    bool takeFlickUp();

private:
    // A level end lets go of the stick; the finger still down must not take it back.
    bool letGo_ = false;
    bool flicking_ = false;  // above the flick speed now: one flick, however many frames
    bool flickWaiting_ = false;
    int flicks_ = 0;
    int64_t lastDragFrame_ = -2;
};

}  // namespace qf
