#pragma once
// A marker that level content may carry; it has no fields and no behaviour.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class LevelHandler : public Component {
public:
    static void describe(Fields<LevelHandler>&) {}
};

}  // namespace qf
