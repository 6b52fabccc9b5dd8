/*
 * Fills hitPool with copies of the hit template when the pool is created, then replays them in
 * rotation, so a burst makes no new copy. whenCreated() fills the list only if publish() accepts
 * this pool. Hoop() hands the list to PlayParticle(), which moves one emitter to the given pose
 * and starts it, and hitNext_ carries the turn between calls.
 */
#include "feedback/particle_pool.hpp"

#include "flow/game_manager.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void ParticlePool::describe(Fields<ParticlePool>& f) {
    f.set("hit", &ParticlePool::hit);
    f.state("hitPool", &ParticlePool::hitPool);
    f.state("hitNext", &ParticlePool::hitNext_);
    f.state("poolSize", &ParticlePool::poolSize_);
    f.state("game", &ParticlePool::game_);
}

void ParticlePool::whenCreated() {
    // A later pool's copies would be children, so they go with it.
    if (!world().publish(*this, InstancePolicy::FirstSurvivesLoads)) return;
    hitPool.clear();
    hitNext_ = 0;
    CreatePool(hitPool, hit);
}

void ParticlePool::whenEnabled() { listen<&ParticlePool::LevelEnd>(world().events<GameManagerEvents>().OnLevelEnd); }

void ParticlePool::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void ParticlePool::CreatePool(std::vector<Handle<ParticleEmitter>>& q, const Handle<SceneObject>& ps) {
    SceneObject* source = ps.get();
    if (!source) return;
    if (poolSize_ > 0) q.reserve(q.size() + static_cast<std::size_t>(poolSize_));
    for (int i = 0; i < poolSize_; ++i) {
        SceneObject& copy = world().copy(*source, &object());
        ParticleEmitter* e = copy.component<ParticleEmitter>();
        if (!e) e = copy.componentInChildren<ParticleEmitter>(true);
        // A copy without an emitter still takes a slot, as a null handle that PlayParticle()
        // passes over.
        q.emplace_back(e);
    }
}

void ParticlePool::Hoop(Vec3 pos, Quat rot) { PlayParticle(pos, rot, hitPool); }

void ParticlePool::PlayParticle(Vec3 pos, Quat rot, std::vector<Handle<ParticleEmitter>>& q) {
    if (q.empty()) return;
    if (hitNext_ >= static_cast<int>(q.size())) hitNext_ = 0;
    ParticleEmitter* e = q[static_cast<std::size_t>(hitNext_)].get();
    // Advanced before the null test, so a dead entry costs one burst and cannot hold up the ring.
    // With 10 entries, 9 is followed by 0.
    hitNext_ = (hitNext_ + 1) % static_cast<int>(q.size());
    if (!e) return;
    e->object().setPosition(pos);
    e->object().setRotation(rot);
    e->play();
}

}  // namespace qf
