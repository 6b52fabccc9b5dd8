#pragma once
// A list of materials kept with the scene; nothing reads it at run time.
#include <vector>

#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Colors : public Component {
public:
    std::vector<Handle<Material>> rainbowColors;

    static void describe(Fields<Colors>& f);
};

}  // namespace qf
