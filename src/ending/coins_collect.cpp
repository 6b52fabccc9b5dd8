/*
 * Turns trigger contacts into coin credits and pick-up effects. Before the first frame it copies
 * the burst template into a small inactive pool and looks up the game manager. Each accepted
 * contact then hides the coin, credits it and plays the next copy in the ring, so neighbouring
 * pick-ups use different emitters.
 */
#include "ending/coins_collect.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void CoinsCollect::describe(Fields<CoinsCollect>& f) {
    f.set("coinsLayer", &CoinsCollect::coinsLayer);
    f.state("game", &CoinsCollect::game_);
    f.set("collectPs", &CoinsCollect::collectPs);
    f.state("collectPool", &CoinsCollect::collectPool);
    f.state("collectNext", &CoinsCollect::collectNext_);
}

void CoinsCollect::checkLoaded() const { requireSet(collectPs, "collectPs"); }

void CoinsCollect::beforeFirstFrame() {
    // Emptied along with the index, so the ring starts at a valid front.
    collectPool.clear();
    collectNext_ = 0;
    if (const ParticleEmitter* source = collectPs.get()) {
        collectPool.reserve(kPoolSize);
        for (int i = 0; i < kPoolSize; ++i) {
            SceneObject& copy = world().copy(source->object());
            copy.setActive(false);
            collectPool.emplace_back(copy.component<ParticleEmitter>());
        }
    }
    game_ = world().instance<GameManager>();
}

void CoinsCollect::triggerEntered(const Contact& contact) {
    SceneObject* coin = contact.otherObject.get();
    if (!coin || !coinsLayer.contains(coin->layer())) return;
    GameManager* game = game_.get();
    // A coin touched after the finish (a runway diamond) still pays; after a loss, or while a
    // crash plays out, nothing is picked up.
    if (game && game->lost()) return;
    coin->setActive(false);
    // The credit comes before the pool checks: a missing burst costs the effect, not the coin.
    if (game) game->OnCoinCollect(1);
    if (collectPool.empty()) return;
    ParticleEmitter* burst = collectPool[static_cast<std::size_t>(collectNext_)].get();
    // With three copies the front runs 0, 1, 2, 0. It moves on before the null test, so a copy
    // that is gone is passed over next time instead of blocking the ring.
    collectNext_ = (collectNext_ + 1) % static_cast<int>(collectPool.size());
    if (!burst) return;
    burst->object().setPosition(coin->position());
    burst->object().setActive(true);
    burst->play();
}

}  // namespace qf
