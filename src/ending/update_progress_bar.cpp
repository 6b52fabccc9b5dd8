/*
 * Fills a bar by how far the player's z has come towards the z of the object tagged "Meta".
 * PrepareLevel finds that object and stores its distance; everyFrame then updates the fill while
 * the finish lives, and otherwise repeats the search at intervals. The per-frame work stops once
 * the game is over, and waits while no game manager is known.
 */
#include "ending/update_progress_bar.hpp"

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

void UpdateProgressBar::describe(Fields<UpdateProgressBar>& f) {
    f.state("game", &UpdateProgressBar::game_);
    f.state("meta", &UpdateProgressBar::meta_);
    f.set("playerCharacter", &UpdateProgressBar::playerCharacter);
    f.set("progressFillbar", &UpdateProgressBar::progressFillbar);
    f.state("startDistance", &UpdateProgressBar::startDistance_);
    f.state("m_timer", &UpdateProgressBar::m_timer_);
    f.operation("PrepareLevel", &UpdateProgressBar::PrepareLevel);
}

void UpdateProgressBar::checkLoaded() const { requireSet(progressFillbar, "progressFillbar"); }

void UpdateProgressBar::whenEnabled() {
    listen<&UpdateProgressBar::PrepareLevel>(world().events<GameManagerEvents>().OnPrepareLevel);
}

void UpdateProgressBar::beforeFirstFrame() {
    game_ = world().instance<GameManager>();
    if (!playerCharacter.isLive()) playerCharacter = &object();
}

void UpdateProgressBar::PrepareLevel() {
    if (InterfaceImage* bar = progressFillbar.get()) bar->setFillAmount(0);
    SceneObject* finish = world().findWithTag("Meta");
    if (!finish) return;
    meta_ = finish;
    // The finish's own z serves as the full distance, so progress counts from world z 0 and not
    // from where the player stands.
    startDistance_ = finish->position().z;
}

void UpdateProgressBar::everyFrame() {
    const GameManager* game = game_.get();
    if (!game || game->gameOver) return;
    if (meta_.isLive()) {
        UpdateFillAmount();
        return;
    }
    // Game time, so that a headless run searches on the same frames every time.
    m_timer_ += time().deltaTime;
    // The search empties the bar and looks through the world by tag, so it runs about twice a
    // second, not in each frame.
    if (m_timer_ > 0.5f) {
        m_timer_ = 0;
        PrepareLevel();
    }
}

void UpdateProgressBar::UpdateFillAmount() {
    const SceneObject* finish = meta_.get();
    const SceneObject* player = playerCharacter.get();
    InterfaceImage* bar = progressFillbar.get();
    if (!finish || !player || !bar) return;
    const float p = player->position().z;
    const float f = finish->position().z;
    if (p > f) return bar->setFillAmount(1);
    // A finish found at z 0 gives no distance to measure by; the bar keeps its fill.
    if (startDistance_ == 0) return;
    // With the finish at z 100 and the player at 25, 75 of 100 units remain and the fill is 0.25.
    bar->setFillAmount(1 - (f - p) / startDistance_);
}

}  // namespace qf
