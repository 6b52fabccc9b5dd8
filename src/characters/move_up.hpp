#pragma once
// Eases its object up by dy above where it stood when last enabled, then leaves it alone.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class MoveUp : public Component {
public:
    float dy = 0;
    float moveSpeed = 1;  ///< share of the remaining way covered per second

    static void describe(Fields<MoveUp>& f);

    void whenEnabled() override;
    void everyFrame() override;

    Vec3 startPos() const { return startPos_; }

private:
    Vec3 startPos_{};
};

}  // namespace qf
