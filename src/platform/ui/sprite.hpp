#pragma once
// Sprites: the sprite asset (a region of a texture) and the reference that interface images
// and sprite renderers hold, so both show the same pictures and code may hand one to the other.
#include <string>
#include <string_view>

#include "platform/math/vec.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/types.hpp"

namespace qf {

/// A part of a texture, loaded from its own asset file:
/// {"type": "Sprite", "fields": {"texture": "scenes/art/sheet.png", "rect": [0, 0, 64, 64]}}.
class SpriteAsset : public Asset {
public:
    std::string texture;  ///< image file relative to the data folder, or square, circle, rounded, dot
    Vec4 rect;            ///< x, y, width, height in texture pixels from the bottom-left; zero size: all
    static void describe(Fields<SpriteAsset>& f);
};

/// What an image or a sprite renderer shows: a sprite asset, or by name a built-in shape
/// (square, circle, rounded, dot) or a whole image file. In scene data a sprite asset is
/// named by its file ("scenes/sprites/star.json"), anything else by the name; null is none.
/// Assigning an asset does not allocate.
class SpriteRef {
public:
    SpriteRef() = default;
    SpriteRef(const SpriteAsset* asset) : asset_(const_cast<SpriteAsset*>(asset)) {}
    SpriteRef(Handle<SpriteAsset> asset) : asset_(asset) {}
    SpriteRef(const char* name) : name_(name) {}
    explicit SpriteRef(std::string_view name) : name_(name) {}

    /// The asset, while it is live; nullptr for a named sprite.
    const SpriteAsset* asset() const { return asset_.get(); }
    const std::string& name() const { return name_; }
    bool empty() const { return !asset_.isLive() && name_.empty(); }

    /// The image file or built-in shape shown; empty for none.
    std::string_view texture() const { return asset_.isLive() ? std::string_view(asset_->texture) : name_; }
    /// The region in texture pixels; zero size for the whole texture.
    Vec4 rect() const { return asset_.isLive() ? asset_->rect : Vec4{}; }

    friend bool operator==(const SpriteRef& a, const SpriteRef& b) {
        return a.asset_ == b.asset_ && a.name_ == b.name_;
    }

private:
    Handle<SpriteAsset> asset_;
    std::string name_;
};

template <>
const FieldKind& basicFieldKind<SpriteRef>();

}  // namespace qf
