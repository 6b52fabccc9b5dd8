/*
 * Sets up the win page from the player's level each time it is enabled. The level is split into a
 * group of four, which picks the current and next pictures, and a place within that group, which
 * decides the filled segments and the lit effect. The place is kept in fillIndex_ for readers
 * outside; disabling hides the two pictures again.
 */
#include "ending/level_win_page.hpp"

#include <algorithm>
#include <cmath>

#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void LevelWinPage::describe(Fields<LevelWinPage>& f) {
    f.set("levelText", &LevelWinPage::levelText);
    f.set("levelImages", &LevelWinPage::levelImages);
    f.set("currentLevelImage", &LevelWinPage::currentLevelImage);
    f.set("nextLevelImage", &LevelWinPage::nextLevelImage);
    f.set("fillImages", &LevelWinPage::fillImages);
    f.set("particles", &LevelWinPage::particles);
    f.set("player", &LevelWinPage::player);
    f.state("fillIndex", &LevelWinPage::fillIndex_);
}

void LevelWinPage::checkLoaded() const {
    requireSet(player, "player");
    requireSet(levelText, "levelText");
    requireSet(currentLevelImage, "currentLevelImage");
    requireSet(nextLevelImage, "nextLevelImage");
    // An effect is looked up by its segment's index, so a longer particles list is accepted and a
    // shorter one is not.
    requireAtLeast(particles.size(), fillImages.size(), "particles",
                   "fewer than the " + std::to_string(fillImages.size()) + " fillImages they light");
    requireAtLeast(levelImages.size(), 1, "levelImages", "the page needs at least one picture");
}

void LevelWinPage::whenEnabled() {
    const Player* p = player.get();
    // Without a player nothing is touched, so the pictures are not switched on either.
    if (!p) return;
    const int level = p->level;
    // Groups count from 1: levels 1 to 4 give 1, and level 5 gives 1.25, rounded up to 2.
    const int group = std::max(0, static_cast<int>(std::ceil(static_cast<float>(level) * 0.25f)));
    // The remainder keeps the dividend's sign, as C++'s % does.
    const int within = wrappingAdd(level, -1) % 4;
    // Level 6 gives 5 % 4 = 1, the second segment. Level 0 gives -1, held at 0 here so that it can
    // serve as an index.
    fillIndex_ = std::max(0, within);
    const int segments = static_cast<int>(fillImages.size());
    auto effect = [this](int i, bool on) {
        if (i < static_cast<int>(particles.size()))
            if (SceneObject* o = particles[static_cast<std::size_t>(i)].get()) o->setActive(on);
    };
    // Has no upper bound check of its own, unlike effect: callers must keep i below the segment
    // count, as both loops do.
    auto fill = [this](int i, float amount) {
        if (InterfaceImage* image = fillImages[static_cast<std::size_t>(i)].get()) image->setFillAmount(amount);
    };
    for (int i = fillIndex_; i < segments; ++i) {
        fill(i, 0);
        effect(i, false);
    }
    // Segments before the current one show as full, with their effects off; the second test covers
    // a page with fewer segments than the place reached.
    for (int j = 0; j < fillIndex_ && j < segments; ++j) {
        effect(j, false);
        fill(j, 1);
    }
    // Tests the unclamped value, so a level below 1 lights no effect.
    if (within >= 0) effect(fillIndex_, true);
    SetImages(group % 4);
    for (const auto* picture : {&currentLevelImage, &nextLevelImage})
        if (SpriteRenderer* r = picture->get()) r->object().setActive(true);
    if (Text* caption = levelText.get()) caption->setText("Level " + formatInt(level));
}

void LevelWinPage::whenDisabled() {
    for (const auto* picture : {&currentLevelImage, &nextLevelImage})
        if (SpriteRenderer* r = picture->get()) r->object().setActive(false);
}

// Takes the group modulo 4, so 1 shows the first and second pictures. Zero, or an index past the
// list, shows the last picture with the first as next: with four pictures, levels 13 to 16 form
// group 4, which arrives as 0 and shows entries 3 and 0.
void LevelWinPage::SetImages(int i) {
    if (levelImages.empty()) return;
    SpriteRenderer* current = currentLevelImage.get();
    SpriteRenderer* next = nextLevelImage.get();
    const int count = static_cast<int>(levelImages.size());
    const bool inList = i >= 1 && i < count;
    if (current) current->sprite = levelImages[static_cast<std::size_t>(inList ? i - 1 : count - 1)];
    if (next) next->sprite = levelImages[static_cast<std::size_t>(inList ? i : 0)];
}

}  // namespace qf
