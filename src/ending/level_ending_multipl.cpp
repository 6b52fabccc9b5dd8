#include "ending/level_ending_multipl.hpp"

#include "platform/scene/required.hpp"
#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/services.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void LevelEndingMultipl::describe(Fields<LevelEndingMultipl>& f) {
    f.set("text", &LevelEndingMultipl::text);
    f.set("multiPl", &LevelEndingMultipl::multiPl);
    f.set("playerLayer", &LevelEndingMultipl::playerLayer);
    f.set("rb", &LevelEndingMultipl::rb);
    f.state("hit", &LevelEndingMultipl::hit_);
    f.set("lvlEndConfetti", &LevelEndingMultipl::lvlEndConfetti);
}

void LevelEndingMultipl::checkLoaded() const {
    requireSet(text, "text");
    requireSet(rb, "rb");
    requireSet(lvlEndConfetti, "lvlEndConfetti");
}

void LevelEndingMultipl::collisionEntered(const Contact& contact) {
    const SceneObject* other = contact.otherObject.get();
    if (!other || !playerLayer.contains(other->layer()) || hit_) return;
    if (SceneObject* confetti = lvlEndConfetti.get()) {
        const auto* body = dynamic_cast<const RigidBody*>(contact.otherBody.get());
        confetti->setPosition(body ? body->object().position() : other->position());
        confetti->setActive(true);
    }
    hit_ = true;
    if (RigidBody* own = rb.get()) {
        own->setKinematic(true);
        own->setUseGravity(false);
    }
    if (GameManager* game = world().instance<GameManager>()) game->LevelEndingCoins(multiPl);
}

}  // namespace qf
