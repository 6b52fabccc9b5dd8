/*
 * Runs the shop page: it finds the looks under the page, reads which are owned and in use from the
 * preference store, and handles opening, closing and presses. The cells must be collected at load
 * before the store is read, because a stored code counts only if a cell has it. From then on the
 * state in memory is what the methods consult, and each change is written to the store as it
 * happens. A press changes coins, ownership or choice, restyles the matching pieces, and then
 * refresh works out every cell's state again.
 */
#include "flow/shop.hpp"

#include <algorithm>
#include <charconv>

#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "flow/shop_item.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/text.hpp"

namespace qf {

namespace {

// Used both to build a key and to recognise one while scanning the store, so code 7 is kept under
// "shopOwned.7".
constexpr std::string_view kOwnedPrefix = "shopOwned.";
constexpr std::string_view kLookPrefix = "shopLook.";
constexpr std::string_view kSeenPriceKey = "shopSeenPrice";

// These words are part of the stored keys; changing one would leave the choices already saved
// under the old word unread.
std::string_view slotWord(LookSlot slot) {
    switch (slot) {
        case LookSlot::Drone:
            return "drone";
        case LookSlot::Runner:
            return "runner";
        case LookSlot::Cannon:
            return "cannon";
    }
    // Reached only by a value that is none of the enumerators.
    return "drone";
}

// Accepts only a whole, positive number: "7" gives 7, while "", "7x", "0", "-3" and a number too
// large for int are refused. The test against end is what rejects trailing characters, as
// from_chars stops quietly at the first one it can't use.
bool parseCode(std::string_view text, int& code) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, code);
    return error == std::errc() && at == end && code > 0;
}

}  // namespace

void Shop::describe(Fields<Shop>& f) {
    f.set("player", &Shop::player);
    f.set("page", &Shop::page);
    f.set("hideWhileOpen", &Shop::hideWhileOpen);
    f.set("balanceText", &Shop::balanceText);
    f.set("coinsText", &Shop::coinsText);
    f.set("button", &Shop::button);
    f.set("newMark", &Shop::newMark);
    f.set("buySound", &Shop::buySound);
    f.set("refuseSound", &Shop::refuseSound);
    // The lower bound matters: layOut divides by columns.
    f.set("columns", &Shop::columns).range(1, 6);
    f.set("cellSize", &Shop::cellSize);
    f.set("cellGap", &Shop::cellGap).atLeast(0);
    f.set("gridTop", &Shop::gridTop);
    f.state("open", &Shop::open_);
    f.state("owned", &Shop::owned_);
    f.state("chosen", &Shop::chosen_);
    f.state("seenPrice", &Shop::seenPrice_);
    f.operation("Open", &Shop::Open);
    f.operation("Close", &Shop::Close);
}

// Compares each look with those before it. Two looks with one code would share a single owned key,
// and itemWithCode would find only the first of them.
void Shop::checkLoaded() const {
    requireSet(player, "player");
    requireSet(page, "page");
    std::vector<ShopItem*> found;
    collect(found);
    for (std::size_t i = 0; i < found.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (found[i]->code == found[j]->code)
                throw DataError("the looks " + found[j]->object().path() + " and " + found[i]->object().path() +
                                " share the code " + std::to_string(found[i]->code));
}

void Shop::collect(std::vector<ShopItem*>& out) const {
    if (const SceneObject* p = page.get()) p->componentsInChildren(out, true);
}

void Shop::whenLoaded() {
    // Published as soon as the scene is loaded: the pieces it dresses may be enabled before it.
    world().publish(*this, InstancePolicy::NewestWins);
    std::vector<ShopItem*> found;
    collect(found);
    // Filled before the store check below, so the page has its cells in a world without a store
    // too.
    items_.assign(found.begin(), found.end());
    if (!world().hasStore()) return;
    // Two copies of the game saving at once keep each other's purchases (an owned mark only
    // moves forward; the coins' own rule adds what each spent). No range: a value that means
    // nothing is ignored when read, never turned into a purchase.
    using Rule = PreferenceStore::KeyRule;
    PreferenceStore& store = world().store();
    for (const ShopItem* item : found) store.declareKey(ownedKey(item->code), {Rule::Merge::Larger});
    // The latest choice wins rather than the larger code, because codes have no order of worth and
    // taking a look off stores 0.
    for (int s = 0; s < kLookSlotCount; ++s) store.declareKey(lookKey(static_cast<LookSlot>(s)), {Rule::Merge::Latest});
    // Open only ever raises this price, so the larger of two copies is the further one.
    store.declareKey(kSeenPriceKey, {Rule::Merge::Larger});
}

// Places cell i at column i % columns and row i / columns, measured from the parent's top middle
// to the cell's own top middle. With 3 columns, cells of 300 by 330 and a gap of 30, a row is 960
// wide and its cells sit at x -330, 0 and 330; cell 4 lands at x 0, one row down, at -430 - 360 =
// -790. A cell without a RectArea is skipped but its place stays empty.
void Shop::layOut() {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ShopItem* item = items_[i].get();
        RectArea* rect = item ? item->object().component<RectArea>() : nullptr;
        if (!rect) continue;
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const float width = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * cellGap;
        rect->setAnchorMin({0.5f, 1});
        rect->setAnchorMax({0.5f, 1});
        rect->setPivot({0.5f, 1});
        rect->setSizeDelta(cellSize);
        rect->setAnchoredPosition({-width / 2 + cellSize.x / 2 + static_cast<float>(column) * (cellSize.x + cellGap),
                                   gridTop - static_cast<float>(row) * (cellSize.y + cellGap)});
    }
}

Shop* Shop::of(const Component& piece) { return piece.world().instance<Shop>(); }

std::string Shop::ownedKey(int code) { return std::string(kOwnedPrefix) + std::to_string(code); }
std::string Shop::lookKey(LookSlot slot) { return std::string(kLookPrefix) + std::string(slotWord(slot)); }

// Codes are unique once checkLoaded has passed, so the first match is the only one. Null also
// serves as the answer for an unknown code read from the store.
const ShopItem* Shop::itemWithCode(int code) const {
    for (const auto& h : items_)
        if (const ShopItem* item = h.get(); item && item->code == code) return item;
    return nullptr;
}

// The binary search needs owned_ sorted: readStore sorts it and press inserts in order.
bool Shop::owns(int code) const { return std::binary_search(owned_.begin(), owned_.end(), code); }

const ShopItem* Shop::chosen(LookSlot slot) {
    if (!read_) readStore();
    const int code = chosen_[static_cast<std::size_t>(slot)];
    return code > 0 ? itemWithCode(code) : nullptr;
}

int Shop::balance() const {
    const Player* p = player.get();
    return p ? p->coins : 0;
}

void Shop::readStore() {
    // Set before the store check, so a world without a store is not asked again on each call to
    // chosen.
    read_ = true;
    owned_.clear();
    std::fill(chosen_.begin(), chosen_.end(), 0);
    if (!world().hasStore()) return;
    const PreferenceStore& store = world().store();
    // Damaged or foreign shop keys are left in the file (nothing is lost) but change nothing.
    for (const auto& [key, value] : store.entries()) {
        if (!key.starts_with(kOwnedPrefix)) continue;
        int code = 0;
        const ShopItem* item =
            parseCode(std::string_view(key).substr(kOwnedPrefix.size()), code) ? itemWithCode(code) : nullptr;
        if (!item || value != 1) {
            logWarning("preferences: ignoring " + key + " " + std::to_string(value) +
                       (item ? " (expected 1)" : " (no look has that code)"));
            continue;
        }
        owned_.push_back(code);
    }
    // Must come before the slots are read, since owns searches this list below.
    std::sort(owned_.begin(), owned_.end());
    for (int s = 0; s < kLookSlotCount; ++s) {
        const LookSlot slot = static_cast<LookSlot>(s);
        const std::string key = lookKey(slot);
        if (!store.hasKey(key)) continue;
        const int code = store.getInt(key);
        const ShopItem* item = itemWithCode(code);
        // Zero is what choose writes when a look is taken off, so it is a valid value and earns no
        // warning.
        if (code == 0) continue;
        // The look must exist, belong to this slot and be owned; a cannon's code under the
        // runner's key leaves the runner in the scene's own look.
        if (!item || item->slot != slot || !owns(code)) {
            logWarning("preferences: ignoring " + key + " " + std::to_string(code) + " (no owned " +
                       std::string(slotWord(slot)) + " look has that code)");
            continue;
        }
        chosen_[static_cast<std::size_t>(s)] = code;
    }
    // With -1 for a missing key, even a look priced 0 counts as not yet seen.
    seenPrice_ = store.hasKey(kSeenPriceKey) ? store.getInt(kSeenPriceKey) : -1;
}

void Shop::whenCreated() {
    layOut();
    // A piece that asked for its look earlier may already have caused the read through chosen.
    if (!read_) readStore();
    if (SceneObject* p = page.get()) p->setActive(false);
    open_ = false;
    refresh();
}

void Shop::everyFrame() {
    // The button belongs to the main menu: a shop opened mid-level would stand over the play.
    if (SceneObject* b = button.get()) {
        const GameManager* game = world().instance<GameManager>();
        const bool shown = !game || game->pageState() == PageState::MainMenu;
        if (b->activeSelf() != shown) b->setActive(shown);
    }
    // Coins arrive during play and at a level's end; only the menu's "NEW" mark follows them
    // (the cells are brought up to date when the page opens).
    if (balance() != shownBalance_) showMark();
}

// A look is new when it is unowned, affordable and dearer than the last price seen. With
// seenPrice_ at 100 and 250 coins, a look at 80 raises no mark but one at 200 does. Recording the
// balance here stops everyFrame from repeating the work until the coins change again.
void Shop::showMark() {
    const int coins = balance();
    shownBalance_ = coins;
    bool fresh = false;
    for (const auto& h : items_)
        if (const ShopItem* item = h.get();
            item && !owns(item->code) && item->price <= coins && item->price > seenPrice_)
            fresh = true;
    if (SceneObject* mark = newMark.get(); mark && mark->activeSelf() != (fresh && !open_))
        mark->setActive(fresh && !open_);
}

void Shop::refresh() {
    const int coins = balance();
    for (const auto& h : items_) {
        ShopItem* item = h.get();
        if (!item) continue;
        ItemState state = ItemState::Locked;
        // Tested before ownership, because the look in use is owned as well and would otherwise
        // show as merely owned.
        if (chosen(item->slot) == item)
            state = ItemState::InUse;
        else if (owns(item->code))
            state = ItemState::Owned;
        else if (item->price <= coins)
            state = ItemState::Affordable;
        item->showState(state);
    }
    if (Text* t = balanceText.get()) t->setInt(coins);
    showMark();
}

void Shop::Open() {
    // Only from the main menu: never over a level under way or its pages.
    const GameManager* game = world().instance<GameManager>();
    if (open_ || (game && game->pageState() != PageState::MainMenu)) return;
    open_ = true;
    hidden_.clear();
    // Only pieces that are active now are remembered, so Close doesn't reveal one that was already
    // hidden.
    for (const auto& h : hideWhileOpen)
        if (SceneObject* o = h.get(); o && o->activeSelf()) {
            o->setActive(false);
            hidden_.push_back(h);
        }
    if (SceneObject* p = page.get()) p->setActive(true);
    // What the player has now seen marks nothing new until something dearer is affordable.
    int dearest = seenPrice_;
    for (const auto& h : items_)
        if (const ShopItem* item = h.get(); item && !owns(item->code) && item->price <= balance())
            dearest = std::max(dearest, item->price);
    // Starting from the old value means the price never falls, and the store is written only when
    // it rises.
    if (dearest != seenPrice_ && world().hasStore()) world().store().setInt(kSeenPriceKey, dearest);
    seenPrice_ = dearest;
    // Comes last because the mark depends on both open_ and seenPrice_.
    refresh();
}

void Shop::Close() {
    if (!open_) return;
    open_ = false;
    if (SceneObject* p = page.get()) p->setActive(false);
    for (const auto& h : hidden_)
        if (SceneObject* o = h.get()) o->setActive(true);
    hidden_.clear();
    refresh();
}

// Doesn't check ownership; press does that before calling. The choice is set in memory first
// because restyle reads it back through chosen. A code of 0 returns the slot to the scene's own
// look.
void Shop::choose(LookSlot slot, int code) {
    chosen_[static_cast<std::size_t>(slot)] = code;
    if (world().hasStore()) world().store().setInt(lookKey(slot), code);
    restyle(slot);
}

// The order of the cases decides the meaning of a press: in use takes the look off, owned puts it
// on, and only then is buying considered. With 250 coins, a look at 200 leaves 50 and is worn at
// once. Too few coins, or no player, ends in the refusal.
void Shop::press(ShopItem& item) {
    if (!open_) return;
    if (chosen(item.slot) == &item) {
        choose(item.slot, 0);
    } else if (owns(item.code)) {
        choose(item.slot, item.code);
    } else if (Player* p = player.get(); p && item.price <= p->coins) {
        // The balance, the owned mark and the choice change in one frame, so the store's one
        // save at its end holds all of them or (killed before it) none.
        p->coins -= item.price;
        if (world().hasStore()) {
            p->SavePlayer();
            world().store().setInt(ownedKey(item.code), 1);
        }
        // Inserting at the upper bound keeps the list sorted for owns.
        owned_.insert(std::upper_bound(owned_.begin(), owned_.end(), item.code), item.code);
        choose(item.slot, item.code);
        if (AudioSource* s = buySound.get()) s->play();
        haptics(world()).play(HapticPattern::Success);
        item.burst();
        // refresh updates only the balance on the page, so the menu's counter is set here.
        if (Text* t = coinsText.get()) t->setInt(p->coins);
    } else {
        if (AudioSource* s = refuseSound.get()) s->play();
        haptics(world()).play(HapticPattern::Failure);
    }
    refresh();
}

void Shop::restyle(LookSlot slot) {
    const ShopItem* look = chosen(slot);
    // The type is compared before the cast, which is what makes the static_cast valid. A null look
    // is passed on when the slot has none chosen.
    for (Component* c : world().components())
        if (&c->type() == TypeTag<LookPart>::info) {
            auto* part = static_cast<LookPart*>(c);
            if (part->slot == slot) part->apply(look);
        }
}

}  // namespace qf
