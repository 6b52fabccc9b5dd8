/*
 * Styles one renderer or one hat object after the look chosen in the shop for its slot. Enabling
 * the part fetches that look and hands it to apply, which can also be called directly with another
 * look or null. A renderer's scene values are the base of every styling, so looks never build on
 * each other.
 */
#include "flow/look_part.hpp"

#include "flow/shop.hpp"
#include "flow/shop_item.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void LookPart::describe(Fields<LookPart>& f) {
    f.set("slot", &LookPart::slot);
    f.set("piece", &LookPart::piece);
    f.set("hat", &LookPart::hat);
}

void LookPart::whenEnabled() {
    if (Shop* shop = Shop::of(*this)) apply(shop->chosen(slot));
}

void LookPart::apply(const ShopItem* look) {
    if (piece == LookPiece::Hat) {
        if (SceneObject* h = hat.get()) h->setActive(look && look->hat);
        return;
    }
    MeshRenderer* r = object().component<MeshRenderer>();
    if (!r) return;
    // Must come before the writes below, or a look's values would be remembered as the scene's
    // own.
    if (!captured_) {
        ownColour_ = r->materialColour();
        ownMesh_ = r->mesh;
        ownMeshParams_ = r->meshParams;
        captured_ = true;
    }
    Color colour = ownColour_;
    const std::string* mesh = &ownMesh_;
    Vec4 params = ownMeshParams_;
    if (look) {
        const bool body = piece == LookPiece::Body;
        const Color wanted = body ? look->bodyColour : look->accentColour;
        const std::string& wantedMesh = body ? look->bodyMesh : look->accentMesh;
        // A colour with zero alpha means the look has none for this piece.
        if (wanted.a > 0) colour = wanted;
        // Parameters change only together with the mesh; without a mesh name the look's parameters
        // are ignored.
        if (!wantedMesh.empty()) {
            mesh = &wantedMesh;
            params = body ? look->bodyMeshParams : look->accentMeshParams;
        }
    }
    // The shared material stays as it is: other pieces may draw with it.
    if (!(r->materialColour() == colour)) r->material().baseColor = colour;
    if (r->mesh != *mesh) r->mesh = *mesh;
    r->meshParams = params;
}

}  // namespace qf
