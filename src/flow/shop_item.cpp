/*
 * Holds one look's data and drives its cell on the shop page. A press is handed to the shop, which
 * decides the outcome and calls back with showState, and with burst after a purchase. The burst
 * then runs by itself in everyFrame, with burstTime_ as both its clock and its on/off switch.
 */
#include "flow/shop_item.hpp"

#include <cmath>

#include "flow/shop.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/text.hpp"

namespace qf {

namespace {

constexpr float kBurstSeconds = 0.45f;
constexpr float kBurstReach = 150;  // canvas units from the cell's middle

const Color kLockedColour{0.16f, 0.15f, 0.28f, 0.92f};
const Color kAffordableColour{0.1f, 0.36f, 0.2f, 1};
const Color kOwnedColour{0.15f, 0.3f, 0.62f, 0.95f};
const Color kInUseColour{0.78f, 0.52f, 0.08f, 0.97f};

}  // namespace

void ShopItem::describe(Fields<ShopItem>& f) {
    // Zero is kept free because the shop stores it for a slot with no look chosen.
    f.set("code", &ShopItem::code).positive();
    f.set("slot", &ShopItem::slot);
    // A negative price would add coins when the look is bought.
    f.set("price", &ShopItem::price).atLeast(0);
    f.set("title", &ShopItem::title).nonEmpty();
    f.set("bodyColour", &ShopItem::bodyColour);
    f.set("accentColour", &ShopItem::accentColour);
    f.set("bodyMesh", &ShopItem::bodyMesh);
    f.set("bodyMeshParams", &ShopItem::bodyMeshParams);
    f.set("accentMesh", &ShopItem::accentMesh);
    f.set("accentMeshParams", &ShopItem::accentMeshParams);
    f.set("hat", &ShopItem::hat);
    f.set("background", &ShopItem::background);
    f.set("swatch", &ShopItem::swatch);
    f.set("accentSwatch", &ShopItem::accentSwatch);
    f.set("priceText", &ShopItem::priceText);
    f.set("sparks", &ShopItem::sparks);
    f.state("state", &ShopItem::state_);
    f.state("burstTime", &ShopItem::burstTime_);
    f.operation("Press", &ShopItem::Press);
}

void ShopItem::whenCreated() {
    // Alpha 0 means the look sets no colour, so the swatch keeps the one from the scene.
    if (InterfaceImage* s = swatch.get(); s && bodyColour.a > 0) s->colour = bodyColour;
    if (InterfaceImage* s = accentSwatch.get(); s && accentColour.a > 0) s->colour = accentColour;
    for (const auto& h : sparks)
        if (RectArea* s = h.get()) s->object().setActive(false);
}

void ShopItem::Press() {
    if (Shop* shop = Shop::of(*this)) shop->press(*this);
}

void ShopItem::showState(ItemState state) {
    state_ = state;
    if (InterfaceImage* b = background.get()) {
        switch (state) {
            case ItemState::Locked:
                b->colour = kLockedColour;
                break;
            case ItemState::Affordable:
                b->colour = kAffordableColour;
                break;
            case ItemState::Owned:
                b->colour = kOwnedColour;
                break;
            case ItemState::InUse:
                b->colour = kInUseColour;
                break;
        }
    }
    if (Text* t = priceText.get()) {
        switch (state) {
            // Both states show the price; only the background colour tells them apart.
            case ItemState::Locked:
            case ItemState::Affordable:
                t->setInt(price);
                break;
            case ItemState::Owned:
                t->setText("USE");
                break;
            case ItemState::InUse:
                t->setText("IN USE");
                break;
        }
    }
}

// Resets position and scale because an earlier burst leaves the sparks at full reach and shrunk to
// nothing. Calling it during a burst starts again from the middle.
void ShopItem::burst() {
    burstTime_ = 0;
    for (const auto& h : sparks)
        if (RectArea* s = h.get()) {
            s->setAnchoredPosition({0, 0});
            s->object().setLocalScale({1, 1, 1});
            s->object().setActive(true);
        }
}

void ShopItem::everyFrame() {
    if (burstTime_ < 0) return;
    // Interface time: the shop is open on the menu, where nothing else may scale time.
    burstTime_ += world().time().unscaledDeltaTime;
    // Capped at 1 so a long frame can't carry the sparks past their reach or turn their size
    // negative.
    const float t = std::min(burstTime_ / kBurstSeconds, 1.0f);
    // Fast at first, then slowing: at half time out is 1 - 0.5 * 0.5 = 0.75, so a spark is 112.5
    // units out and at half size.
    const float out = 1 - (1 - t) * (1 - t);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        RectArea* s = sparks[i].get();
        if (!s) continue;
        // Spreads the sparks evenly over a full turn; with 8 of them, they fly 45 degrees apart.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(sparks.size());
        s->setAnchoredPosition({std::cos(angle) * out * kBurstReach, std::sin(angle) * out * kBurstReach});
        const float size = 1 - t;
        s->object().setLocalScale({size, size, 1});
        if (t >= 1) s->object().setActive(false);
    }
    // Back to negative, so later frames return at once.
    if (t >= 1) burstTime_ = -1;
}

}  // namespace qf
