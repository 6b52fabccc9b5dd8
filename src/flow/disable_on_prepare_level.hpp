#pragma once
// Hides its scene object when the level is prepared.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class DisableOnPrepareLevel : public Component {
public:
    static void describe(Fields<DisableOnPrepareLevel>& f);

    void whenEnabled() override;

    void Disable();
};

}  // namespace qf
