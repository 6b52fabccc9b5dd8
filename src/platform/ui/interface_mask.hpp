#pragma once
// An interface mask, such as a button whose shine sweeps only inside it.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

/// Clips the interface below its object to its own rectangle: children (and theirs) are
/// drawn, and take the pointer, only inside it. Nested masks clip to what they share. The
/// rectangle counts as its bounding box on the screen, exact while it is not rotated.
class InterfaceMask final : public Component {
public:
    bool showGraphic = true;  ///< draw the mask object's own image or text
    static void describe(Fields<InterfaceMask>& f);
};

}  // namespace qf
