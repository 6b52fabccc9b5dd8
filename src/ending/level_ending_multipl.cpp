#include "ending/level_ending_multipl.hpp"

#include "feedback/sound_manager.hpp"
#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/math/random.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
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
    // Frozen at the touch, paid or not, so that the body does not push it about.
    if (RigidBody* own = rb.get()) {
        own->setKinematic(true);
        own->setUseGravity(false);
    }
    // Only the level's landing pays: a block touched after it stays as it is.
    GameManager* game = world().instance<GameManager>();
    if (game && !game->LevelEndingCoins(multiPl)) return;
    hit_ = true;
    if (SceneObject* confetti = lvlEndConfetti.get()) {
        const auto* body = dynamic_cast<const RigidBody*>(contact.otherBody.get());
        confetti->setPosition(body ? body->object().position() : other->position());
        confetti->setActive(true);
    }
    // The landing is heard and felt: the chime and the success pulse.
    if (SoundManager* sound = world().instance<SoundManager>()) sound->MultiplySound();
}

}  // namespace qf
