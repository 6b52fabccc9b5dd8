#pragma once
// Spins its object every physics step: about its own axes, or about the vertical axis only
// with pitch and roll held at zero.
#include "flow/play_gate.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Rotate : public Component {
public:
    Vec3 directionVector{};  ///< degrees per second about local x, y, z, per unit of speed
    int speed = 1;
    bool fixOneAxis = false;  ///< vertical axis only, pitch and roll zeroed
    bool optionTwo = false;   ///< with fixOneAxis: turn at speed degrees per second

    static void describe(Fields<Rotate>& f);

    void whenEnabled() override;
    void everyPhysicsStep() override;

private:
    void Prepare() { gate_.close(); }

    PlayGate gate_;
};

}  // namespace qf
