#pragma once
// One look of the shop: what it costs, which of the drone, the figure or the cannon it dresses
// and how (colours, meshes, a hat), and its cell on the shop page, which shows its state
// (locked, affordable, owned, in use) and answers a press (buy, or put on).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flow/look_part.hpp"
#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class InterfaceImage;
class RectArea;
class Text;

enum class ItemState : int32_t { Locked = 0, Affordable = 1, Owned = 2, InUse = 3 };
QF_ENUM_MEMBERS(ItemState, {"Locked", ItemState::Locked}, {"Affordable", ItemState::Affordable},
                {"Owned", ItemState::Owned}, {"InUse", ItemState::InUse});

class ShopItem final : public Component {
public:
    /// Stable for ever: the preference store keeps owned and chosen looks by this number.
    int code = 1;
    LookSlot slot = LookSlot::Drone;
    int price = 0;
    std::string title;
    /// A piece's colour and mesh; a colour with alpha 0 and an empty mesh keep the scene's.
    Color bodyColour{0, 0, 0, 0};
    Color accentColour{0, 0, 0, 0};
    std::string bodyMesh;
    Vec4 bodyMeshParams{0, 0, 0, 0};
    std::string accentMesh;
    Vec4 accentMeshParams{0, 0, 0, 0};
    bool hat = false;

    // The cell on the shop page.
    Handle<InterfaceImage> background;
    Handle<InterfaceImage> swatch;         ///< drawn in the look's body colour
    Handle<InterfaceImage> accentSwatch;   ///< drawn in the look's accent colour
    Handle<Text> priceText;                ///< the price, or what pressing does now
    std::vector<Handle<RectArea>> sparks;  ///< thrown out from the cell when the look is bought

    static void describe(Fields<ShopItem>& f);

    void whenCreated() override;
    void everyFrame() override;

    /// The cell's button: asks the shop to buy the look or to put it on.
    void Press();

    ItemState state() const { return state_; }
    void showState(ItemState state);
    void burst();

private:
    ItemState state_ = ItemState::Locked;
    float burstTime_ = -1;  // seconds since the purchase's burst began; negative: none running
};

}  // namespace qf
