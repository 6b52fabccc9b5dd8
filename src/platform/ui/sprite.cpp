/*
 * Describes the sprite asset's fields and lets scene data hold a SpriteRef as null, a name or an
 * asset. Loading picks the form from the data value, dumping from what the reference holds.
 */
#include "platform/ui/sprite.hpp"

namespace qf {

void SpriteAsset::describe(Fields<SpriteAsset>& f) {
    f.set("texture", &SpriteAsset::texture).dataFile();
    f.set("rect", &SpriteAsset::rect);
}

template <>
const FieldKind& basicFieldKind<SpriteRef>() {
    class SpriteRefKind final : public detail::CopyKind<SpriteRef> {
    public:
        void load(void* field, const DataValue& v, LoadContext& ctx) const override {
            auto& ref = *static_cast<SpriteRef*>(field);
            if (v.isNull()) {
                ref = SpriteRef();
                return;
            }
            // The length test asks for something before the suffix: star.json, 9 characters, loads
            // an asset, while a bare .json, 5 characters, is taken as a name.
            const std::string name = v.asString();
            // Asset files are data files; every other name is a shape or an image.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
                Asset* a = ctx.loadAsset(name, &isSprite, "Sprite");
                // The static cast relies on isSprite, handed to loadAsset as the type check.
                ref = SpriteRef(static_cast<const SpriteAsset*>(a));
                return;
            }
            ctx.checkDataFile(name);  // an image file, or a shape's name, which passes
            ref = SpriteRef(std::string_view(name));
        }
        void dump(const void* field, DataWriter& out) const override {
            const auto& ref = *static_cast<const SpriteRef*>(field);
            // An asset that is no longer live gives nullptr here, so such a reference without a
            // name is written as null.
            if (const SpriteAsset* a = ref.asset()) return detail::dumpRef(a, out);
            if (ref.name().empty()) return out.null();
            out.value(std::string_view(ref.name()));
        }

    private:
        static bool isSprite(Asset* a) { return dynamic_cast<SpriteAsset*>(a) != nullptr; }
    };
    static const SpriteRefKind kind;
    return kind;
}

}  // namespace qf
