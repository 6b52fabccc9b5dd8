#pragma once
// Hides its scene object when a level ends.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class DisableOnLevelEnd : public Component {
public:
    static void describe(Fields<DisableOnLevelEnd>& f);

    void whenEnabled() override;

    void LevelEnd();
};

}  // namespace qf
