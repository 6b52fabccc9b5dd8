/*
 * The drone is in one of three states: hovering while no level runs, flying under physics with
 * lift from the held pointer, or crashing in slow motion. Level events switch the body between
 * kinematic and dynamic, hoop triggers score, and contact with a fail layer leads to a crash or
 * straight to the loss. All paths share crashLeft_: while it is positive, hoops, lift and further
 * crashes are blocked, and everyFrame counts it down before it reports the loss.
 */
#include "hoops/drone_control.hpp"

#include "feedback/particle_pool.hpp"
#include "feedback/rising_scores_pool.hpp"
#include "flow/game_manager.hpp"
#include "hoops/drone_camera.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/numeric.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void DroneControl::describe(Fields<DroneControl>& f) {
    f.set("likeParticle", &DroneControl::likeParticle);
    f.set("checkpointLayer", &DroneControl::checkpointLayer);
    f.set("failLayer", &DroneControl::failLayer);
    f.set("rb", &DroneControl::rb);
    f.set("upSpeed", &DroneControl::upSpeed);
    f.state("hoopTimer", &DroneControl::hoopTimer_);
    f.state("risingScores", &DroneControl::risingScores_);
    f.set("m_target", &DroneControl::m_target);
    f.state("game", &DroneControl::game_);
    f.state("particlePool", &DroneControl::particlePool_);
    f.set("crashParticle", &DroneControl::crashParticle);
    f.set("crashCamera", &DroneControl::crashCamera);
    f.set("crashPause", &DroneControl::crashPause);
    f.set("crashTimeScale", &DroneControl::crashTimeScale);
    f.state("crashLeft", &DroneControl::crashLeft_);
    f.state("crashes", &DroneControl::crashes_);
}

void DroneControl::whenEnabled() {
    // Made now, so the first hoop raises without allocating.
    world().events<DroneControlEvents>();
    listen<&DroneControl::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&DroneControl::NextLevel>(world().events<GameManagerEvents>().OnNextLevel);
    listen<&DroneControl::LevelEnd>(world().events<GameManagerEvents>().OnLevelEnd);
}

// Never leave the world in slow motion.
void DroneControl::whenDisabled() {
    if (crashed()) endCrash();
}

void DroneControl::beforeFirstFrame() {
    game_ = world().instance<GameManager>();
    if (RigidBody* body = rb.get()) {
        // Kinematic and without gravity, so the hover can place the drone until NextLevel hands it
        // to physics.
        body->setKinematic(true);
        body->setUseGravity(false);
    }
    hoopTimer_ = static_cast<float>(time().time);
    particlePool_ = world().instance<ParticlePool>();
    risingScores_ = world().instance<RisingScoresPool>();
}

void DroneControl::everyFrame() {
    if (crashed()) {
        // Counted in unscaled time, because the crash slows the world: at a scale of 0.25 a pause
        // of 1 second would otherwise last 4.
        crashLeft_ -= time().unscaledDeltaTime;
        if (crashLeft_ <= 0) {
            // Normal time comes back before the loss is reported, so LevelFinish does not start in
            // slow motion.
            endCrash();
            if (GameManager* game = game_.get()) game->LevelFinish(false);
        }
        return;
    }
    const GameManager* game = game_.get();
    if (!game || game->gameOver) {
        const Time& clock = time();
        // The target height sweeps from -2 to 2 and back every 4 seconds: 0 at 1 s, 2 at 2 s, -2
        // again at 4 s. The drone closes only part of the gap each frame, which also eases it back
        // to the centre after a run.
        const float y = pingPong(2.0f * static_cast<float>(clock.time), 4) - 2;
        object().setLocalPosition(lerp(object().localPosition(), Vec3{0, y, 0}, 5 * clock.deltaTime));
        return;
    }
    // Once per rendered frame, so the lift per second follows the frame rate.
    if (world().input().pointerHeld())
        if (RigidBody* body = rb.get()) body->addVelocityChange({0, upSpeed * time().fixedDeltaTime, 0});
}

void DroneControl::triggerEntered(const Contact& contact) {
    SceneObject* other = contact.otherObject.get();
    // The carrier can still take a crashed drone through a hoop; such a hoop neither scores nor
    // hides.
    if (!other || !checkpointLayer.contains(other->layer()) || crashed()) return;
    // Hidden at once, so the same hoop cannot count twice.
    other->setActive(false);
    if (ParticlePool* pool = particlePool_.get()) pool->Hoop(other->position(), other->rotation());
    world().events<DroneControlEvents>().OnHoopChecked.raise();
    if (RisingScoresPool* scores = risingScores_.get()) scores->Score(1);
    if (ParticleEmitter* like = likeParticle.get()) like->play();
    haptics(world()).play(HapticPattern::SoftImpact);
}

void DroneControl::collisionEntered(const Contact& contact) {
    const SceneObject* other = contact.otherObject.get();
    if (!other || !failLayer.contains(other->layer())) return;
    GameManager* game = game_.get();
    if (!game || game->gameOver || crashed()) return;
    if (!Crash()) game->LevelFinish(false);
}

// Returns whether a crash is playing, so a caller that gets false has to end the level itself, as
// collisionEntered does. A crash already under way counts as true and is not restarted.
bool DroneControl::Crash() {
    if (crashed()) return true;
    const GameManager* game = game_.get();
    if (!game || game->gameOver || !(crashPause > 0)) return false;
    crash();
    return true;
}

void DroneControl::crash() {
    // Set first, so crashed() already holds during the calls below.
    crashLeft_ = crashPause;
    ++crashes_;
    // From the contact on the level is lost, though the carrier may still take the drone over
    // the finish while the crash plays out.
    if (GameManager* game = game_.get()) game->BeginLoss();
    world().time().timeScale = crashTimeScale;
    // Stops gravity from pulling the drone down during the pause; NextLevel makes the body dynamic
    // again.
    if (RigidBody* body = rb.get()) body->setKinematic(true);
    if (ParticleEmitter* burst = crashParticle.get()) burst->play();
    if (DroneCamera* camera = crashCamera.get()) camera->Shake(crashPause, 2.5f);
    haptics(world()).play(HapticPattern::RigidImpact);
}

void DroneControl::endCrash() {
    crashLeft_ = 0;
    world().time().timeScale = 1;
}

void DroneControl::Prepare() { object().setLocalPosition({0, 0, 0}); }

void DroneControl::NextLevel() {
    crashes_ = 0;
    if (RigidBody* body = rb.get()) {
        body->setKinematic(false);
        body->setUseGravity(true);
    }
}

// Back to kinematic, so the hover can move the drone; the gravity flag may stay on, as it has no
// effect on a kinematic body.
void DroneControl::LevelEnd() {
    if (RigidBody* body = rb.get()) body->setKinematic(true);
}

}  // namespace qf
