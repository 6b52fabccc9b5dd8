#pragma once
// Interface images: a coloured, optionally sprited rectangle that can be partly filled.
#include <span>
#include <string>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/ui/sprite.hpp"

namespace qf {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
QF_ENUM_MEMBERS(FillMethod, {"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal},
                {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360});

/// A float the data loader clamps to [0, 1], so a stored fill amount is never out of range.
struct UnitFloat {
    float value = 1;
};
template <>
const FieldKind& basicFieldKind<UnitFloat>();

class InterfaceImage final : public Component {
public:
    Color colour = Color::white();
    SpriteRef sprite;  ///< none draws a plain rectangle
    FillMethod fillMethod = FillMethod::None;
    /// Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool clockwise = true;        ///< radial fills only
    bool receivesPointer = true;  ///< found by interface ray casts

    static void describe(Fields<InterfaceImage>& f);

    float fillAmount() const { return fillAmount_.value; }
    /// Clamped to [0, 1]; NaN counts as 0.
    void setFillAmount(float amount);

private:
    UnitFloat fillAmount_;
};

/// [0, 1], with NaN as 0.
float clampUnit(float v);

}  // namespace qf
