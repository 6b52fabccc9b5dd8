#pragma once
// The hoop burst pool: a few copies of one particle effect, made once and played in turn
// at the hoops passed. The first pool serves for the whole run, across scene loads.
#include <vector>

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class ParticleEmitter;

/// The world's instance (World::instance): the live pool; it survives scene loads, later pools
/// destroy their own object.
class ParticlePool : public Component {
public:
    Handle<SceneObject> hit;  ///< the burst effect template (carries a ParticleEmitter)
    /// The copies in play order; the front is at hitNext.
    std::vector<Handle<ParticleEmitter>> hitPool;

    static void describe(Fields<ParticlePool>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void beforeFirstFrame() override;

    void LevelEnd() {}
    void Hoop(Vec3 pos, Quat rot);
    void CreatePool(std::vector<Handle<ParticleEmitter>>& q, const Handle<SceneObject>& ps);
    void PlayParticle(Vec3 pos, Quat rot, std::vector<Handle<ParticleEmitter>>& q);

private:
    int poolSize_ = 10;
    int hitNext_ = 0;  // front of the ring that stands in for the queue
    Handle<GameManager> game_;
};

}  // namespace qf
