#pragma once
// Coins picked up by the player's body, each with a burst from a small pool of copies.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class ParticleEmitter;

class CoinsCollect : public Component {
public:
    LayerMask coinsLayer;
    Handle<ParticleEmitter> collectPs;  ///< template of the pick-up burst
    /// The burst copies in turn; the front is at collectNext.
    std::vector<Handle<ParticleEmitter>> collectPool;

    static void describe(Fields<CoinsCollect>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;

private:
    static constexpr int kPoolSize = 3;
    int collectNext_ = 0;  // front of the ring that stands in for the queue
    Handle<GameManager> game_;
};

}  // namespace qf
