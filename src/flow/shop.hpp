#pragma once
// The shop page of the main menu: looks for the drone, the runner's figure and the cannon,
// bought with the player's coins and kept with the progress. Buying takes the coins and marks
// the look owned in the same save, so a purchase is whole or not at all; the look in use of
// each slot is a choice saved beside them, and every piece marked with a LookPart wears it from
// its first frame.
//
// Stored keys (beside the progress keys, which they leave alone):
//   shopOwned.CODE   1 once the look with that code was bought
//   shopLook.SLOT    the code of the look in use (drone, runner, cannon); missing: the scene's own
//   shopSeenPrice    the dearest price the player could afford when the shop was last opened,
//                    so the menu's "NEW" mark shows only for what became affordable since
// A key that names no look, or holds a value that means nothing, is logged and ignored.
#include <string>
#include <vector>

#include "flow/look_part.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class AudioSource;
class Player;
class ShopItem;
class Text;

class Shop final : public Component {
public:
    Handle<Player> player;
    Handle<SceneObject> page;                        ///< hidden until the shop is opened
    std::vector<Handle<SceneObject>> hideWhileOpen;  ///< the menu's own pieces under the page
    Handle<Text> balanceText;                        ///< the balance on the page
    Handle<Text> coinsText;                          ///< the menu's coin counter
    Handle<SceneObject> button;                      ///< the menu's shop button: shown on the main menu only
    Handle<SceneObject> newMark;                     ///< "NEW" on the menu's shop button
    Handle<AudioSource> buySound;
    Handle<AudioSource> refuseSound;
    /// The cells (every ShopItem under the page, in order) are laid out in rows from the top.
    int columns = 3;
    Vec2 cellSize{300, 330};
    float cellGap = 30;
    float gridTop = -430;  ///< the first row's top edge, from the page's top

    static void describe(Fields<Shop>& f);

    void checkLoaded() const override;
    void whenLoaded() override;
    void whenCreated() override;
    void everyFrame() override;

    void Open();
    void Close();
    bool isOpen() const { return open_; }

    /// A cell was pressed: buys the look when affordable, puts it on when owned, takes it off
    /// when already in use.
    void press(ShopItem& item);

    bool owns(int code) const;
    /// The look in use of the slot; null for the scene's own. Reads the store on first use, so
    /// a piece enabled before the shop is created still finds the choice.
    const ShopItem* chosen(LookSlot slot);
    int balance() const;

    /// The shop of a piece's world, if its scene has one.
    static Shop* of(const Component& piece);

private:
    void readStore();
    void refresh();
    void showMark();
    void restyle(LookSlot slot);
    void choose(LookSlot slot, int code);
    const ShopItem* itemWithCode(int code) const;
    static std::string ownedKey(int code);
    static std::string lookKey(LookSlot slot);

    void collect(std::vector<ShopItem*>& out) const;
    void layOut();

    std::vector<Handle<ShopItem>> items_;  // the page's cells, found when loaded
    bool read_ = false;
    bool open_ = false;
    std::vector<int> owned_;                                         // codes, sorted
    std::vector<int> chosen_ = std::vector<int>(kLookSlotCount, 0);  // by slot; 0: the scene's own look
    int seenPrice_ = -1;
    int shownBalance_ = -1;                    // the balance the "NEW" mark was last worked out for
    std::vector<Handle<SceneObject>> hidden_;  // what Open hid, shown again by Close
};

}  // namespace qf
