/*
 * Keeps an image's fill amount inside [0, 1] on both ways in, loading and the setter, and
 * registers the image's fields under their data names. Loading uses a field kind of its own, which
 * lets the plain float kind read the value and clamps afterwards, so a stored 1.7 arrives as 1.
 */
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>

namespace qf {

// NaN is tested first because std::clamp would hand it back: both of its comparisons are false.
float clampUnit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

template <>
const FieldKind& basicFieldKind<UnitFloat>() {
    class UnitFloatKind final : public detail::CopyKind<UnitFloat> {
    public:
        void load(void* field, const DataValue& v, LoadContext& ctx) const override {
            float raw = 0;
            basicFieldKind<float>().load(&raw, v, ctx);
            static_cast<UnitFloat*>(field)->value = clampUnit(raw);
        }
        void dump(const void* field, DataWriter& out) const override {
            basicFieldKind<float>().dump(&static_cast<const UnitFloat*>(field)->value, out);
        }
    };
    static const UnitFloatKind kind;
    return kind;
}

void InterfaceImage::describe(Fields<InterfaceImage>& f) {
    f.set("colour", &InterfaceImage::colour);
    f.set("sprite", &InterfaceImage::sprite);
    f.set("fillMethod", &InterfaceImage::fillMethod);
    f.set("fillOrigin", &InterfaceImage::fillOrigin);
    f.set("clockwise", &InterfaceImage::clockwise);
    f.set("fillAmount", &InterfaceImage::fillAmount_);
    f.set("receivesPointer", &InterfaceImage::receivesPointer);
}

void InterfaceImage::setFillAmount(float amount) { fillAmount_.value = clampUnit(amount); }

}  // namespace qf
