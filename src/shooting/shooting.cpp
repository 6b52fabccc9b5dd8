/*
 * Runs the cannon from drag to volley. Two world events make it ready: a new level resets the
 * attempt through Prepare, and the border's next turn clears `shot` through PrepareShot. While
 * `shot` is false and the game is on, everyFrame turns a press into aiming and its release into
 * the Shoot routine, which opens the border's count, plays the recoil and launches one pooled
 * projectile per shot through fire. `shot` stays true from the release until one of those events,
 * so volleys do not overlap. Preview and launch share landingPoint and the same ballistic solver.
 */
#include "shooting/shooting.hpp"

#include <algorithm>

#include "characters/rotate.hpp"
#include "feedback/sound_manager.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "platform/input/input_state.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "shooting/border.hpp"
#include "shooting/quillfen_utils.hpp"

namespace qf {

void Shooting::describe(Fields<Shooting>& f) {
    f.set("border", &Shooting::border);
    f.set("shootForce", &Shooting::shootForce).positive();
    f.set("shootPrefab", &Shooting::shootPrefab);
    f.state("poolSize", &Shooting::poolCount);
    f.state("dottedAim", &Shooting::dottedAim_);
    f.set("dottedAimLineSize", &Shooting::dottedAimLineSize).range(0, 1000);
    f.set("aimPoint", &Shooting::aimPoint);
    f.set("shot", &Shooting::shot);
    f.set("moveDamping", &Shooting::moveDamping);
    f.state("game", &Shooting::game_);
    f.set("player", &Shooting::player);
    f.set("cannonMesh", &Shooting::cannonMesh);
    // Zero selects the flat mode throughout the class; the upper bound stays below 90, where the
    // ballistic solver has no answer.
    f.set("launchAngle", &Shooting::launchAngle).range(0, 89);
    f.set("minRange", &Shooting::minRange).positive();
    f.set("maxRange", &Shooting::maxRange).positive();
    f.set("rangePerPixel", &Shooting::rangePerPixel).atLeast(0);
    f.set("volleySpread", &Shooting::volleySpread).atLeast(0);
    f.state("range", &Shooting::range_);
    f.state("shootDelay", &Shooting::shootDelay_);
    f.state("armed", &Shooting::armed_);
    f.state("volleys", &Shooting::volleys_);
    f.state("fired", &Shooting::fired_);
    f.operation("Prepare", &Shooting::Prepare);
    f.operation("PrepareShot", &Shooting::PrepareShot);
}

void Shooting::checkLoaded() const {
    requireSet(border, "border");
    requireSet(shootPrefab, "shootPrefab");
    requireSet(aimPoint, "aimPoint");
    requireSet(player, "player");
    requireSet(cannonMesh, "cannonMesh");
    // The marker is switched off whenever the cannon is busy, so a marker that was the shooter's
    // own object would switch the shooter off; the flat aim vector between the two would also be
    // zero.
    if (aimPoint.get() == &object())
        throw DataError("fields.aimPoint: must be an object of its own, turned with the shooter");
    if (launchAngle > 0 && aimPoint.get() && aimPoint->parent() != &object())
        throw DataError(
            "fields.aimPoint: with a launchAngle, must be a child of the shooter (its range is its distance ahead)");
    // std::clamp on range_ requires the lower bound not to exceed the upper one.
    if (minRange > maxRange) throw DataError("fields.minRange: must not be above maxRange");
}

void Shooting::whenEnabled() {
    // Made now, so the first shot raises without allocating.
    world().events<ShootingEvents>();
    listen<&Shooting::PrepareShot>(world().events<BorderEvents>().OnNextShot);
    listen<&Shooting::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
}

// Forgetting the press means that a finger held across a disable cannot fire afterwards; a fresh
// press is needed.
void Shooting::whenDisabled() {
    armed_ = false;
    wasReady_ = false;
    if (SceneObject* aim = aimPoint.get()) aim->setActive(false);
}

// The manager of the scene now running: one held from an earlier scene is never used.
GameManager* Shooting::game() {
    if (!game_.isLive()) game_ = world().instance<GameManager>();
    return game_.get();
}

void Shooting::beforeFirstFrame() {
    game_ = world().instance<GameManager>();
    RigidBody* prefab = shootPrefab.get();
    SceneObject* aim = aimPoint.get();
    if (!prefab || !aim) return;
    projectileLayer_ = prefab->object().layer();
    projectileKinematic_ = prefab->isKinematic();

    // The pool hangs under a holder of its own, not under the cannon, so turning to aim does not
    // carry projectiles in flight.
    SceneObject& holder = world().createObject(object().name() + " Projectiles");
    poolHolder_ = &holder;
    shootPool_.reserve(poolSize);
    for (int i = 0; i < poolSize; ++i) {
        SceneObject& copy = world().copy(prefab->object(), &holder);
        shootPool_.push_back(copy.component<RigidBody>());
    }
    // The copies join the simulation on their first flight, in play.
    if (PhysicsSystem* sim = PhysicsSystem::of(world())) sim->reserveCopies(prefab->object(), poolSize);

    // Every dot is copied before any is moved under the marker, so no dot carries others.
    dottedAim_.clear();
    dottedAim_.reserve(static_cast<std::size_t>(dottedAimLineSize));
    for (int i = 0; i < dottedAimLineSize; ++i) {
        SceneObject& dot = world().copy(*aim);
        dot.setActive(true);
        dottedAim_.push_back(&dot);
    }
    const Vec3 muzzle = prefab->object().position();
    const Vec3 marker = aim->position();
    for (std::size_t i = 0; i < dottedAim_.size(); ++i) {
        SceneObject* dot = dottedAim_[i].get();
        dot->setParent(aim, true);
        dot->setLocalScale({1, 1, 1});
        // The division is by the number of dots, not one less: of 10 dots the first sits on the
        // muzzle and the last at 0.9 of the way, leaving the end to the marker itself.
        dot->setPosition(lerp(muzzle, marker, static_cast<float>(i) / static_cast<float>(dottedAim_.size())));
    }
    captureStart();
    traceArc();
    shot = false;
}

// Called from both beforeFirstFrame and Prepare, whichever runs first; the guard keeps later calls
// from recording an already turned cannon or moved marker as the start.
void Shooting::captureStart() {
    if (started_) return;
    started_ = true;
    startEuler_ = object().localEuler();
    if (const SceneObject* aim = aimPoint.get()) markerStart_ = aim->localPosition();
    range_ = std::clamp(markerStart_.z, minRange, maxRange);
    placeMarker();
}

void Shooting::placeMarker() {
    if (launchAngle <= 0) return;
    if (SceneObject* aim = aimPoint.get()) aim->setLocalPosition({markerStart_.x, markerStart_.y, range_});
}

Vec3 Shooting::landingPoint(int index, int count) const {
    const SceneObject* aim = aimPoint.get();
    if (!aim) return {};
    // One behind the other along the line of fire, the middle one on the marker: the reach
    // gets some slack, the bearing none.
    const float along = (static_cast<float>(index) - 0.5f * static_cast<float>(count - 1)) * volleySpread;
    // The height is dropped before normalizing, so a tilted cannon still spreads its volley along
    // the ground at full spacing. With 3 projectiles and a spread of 0.5 the offsets are -0.5, 0
    // and 0.5 m.
    const Vec3 forward = object().forward();
    const Vec3 flat = normalized(Vec3{forward.x, 0, forward.z});
    return aim->position() + flat * along;
}

Vec3 Shooting::launchVelocity(Vec3 target) const {
    const RigidBody* prefab = shootPrefab.get();
    const SceneObject* aim = aimPoint.get();
    if (!prefab || !aim) return {};
    // Also the fallback when the solver finds no velocity for the target, so a shot still leaves
    // the muzzle.
    const Vec3 flat = (aim->position() - object().position()) * shootForce;
    if (launchAngle <= 0) return flat;
    const std::optional<Vec3> v =
        QuillfenUtils::BallisticVel(world(), prefab->object().position(), target, launchAngle);
    const PhysicsSystem* physics = PhysicsSystem::of(world());
    if (!v || !physics) return flat;
    // The fixed step adds its gravity before it moves the body; half a step less of it at the
    // launch puts the stepped path on the exact arc.
    return *v - physics->gravity() * (0.5f * time().fixedDeltaTime);
}

// The dots follow the arc to the marker, evenly in time from the muzzle; without a launch
// angle they stay on the straight line they were laid on.
void Shooting::traceArc() {
    const RigidBody* prefab = shootPrefab.get();
    const PhysicsSystem* physics = PhysicsSystem::of(world());
    if (launchAngle <= 0 || !prefab || !physics || dottedAim_.empty()) return;
    const Vec3 muzzle = prefab->object().position();
    // Index 0 of a count of 1 has offset zero, so the arc ends on the marker whatever the volley
    // spread is.
    const Vec3 target = landingPoint(0, 1);
    const std::optional<Vec3> v = QuillfenUtils::BallisticVel(world(), muzzle, target, launchAngle);
    if (!v) return;
    const Vec3 flatSpeed{v->x, 0, v->z};
    const Vec3 flatWay{target.x - muzzle.x, 0, target.z - muzzle.z};
    // Flight time is horizontal distance over horizontal speed: 10 m at 7 m/s takes about 1.43 s.
    // The floor on the speed prevents a division by zero.
    const float flight = length(flatWay) / std::max(length(flatSpeed), 1e-4f);
    const Vec3 g = physics->gravity();
    for (std::size_t i = 0; i < dottedAim_.size(); ++i) {
        const float t = flight * static_cast<float>(i) / static_cast<float>(dottedAim_.size());
        // This is the exact arc, so it uses the solver's velocity without the half-step correction
        // that launchVelocity makes for the stepped simulation.
        if (SceneObject* dot = dottedAim_[i].get()) dot->setPosition(muzzle + *v * t + g * (0.5f * t * t));
    }
}

void Shooting::everyFrame() {
    SceneObject* aim = aimPoint.get();
    const GameManager* manager = game();
    if (shot || !manager || manager->gameOver) {
        armed_ = false;
        wasReady_ = false;
        if (aim) aim->setActive(false);
        return;
    }
    if (aim) aim->setActive(true);
    const InputState& input = world().input();
    // The press that starts the level comes in the frame play begins: not yet ready then.
    if (input.pointerPressed() && wasReady_) armed_ = true;
    wasReady_ = true;
    // A held finger that was not armed by a press while ready neither aims nor fires.
    if (!armed_) return;
    if (input.pointerHeld()) {
        Aim();
    } else if (input.pointerReleased()) {
        armed_ = false;
        // Set before the routine starts, so the next frame already takes the busy branch above.
        shot = true;
        startRoutine(Shoot());
    }
}

void Shooting::Prepare() {
    // A new attempt starts as the first did: no volley firing, no projectile out, the aim
    // where the scene put it.
    stopAllRoutines();
    // Before the first frame the pool is still empty and this loop does nothing.
    for (const Handle<RigidBody>& p : shootPool_)
        if (RigidBody* body = p.get()) body->object().setActive(false);
    poolHead_ = 0;
    captureStart();
    // The order matters from here: the arc is traced from the marker's world position, which
    // depends on both the cannon's rotation and the restored range.
    object().setLocalEuler(startEuler_);
    range_ = std::clamp(markerStart_.z, minRange, maxRange);
    placeMarker();
    traceArc();
    // A routine stopped in mid-recoil would otherwise leave the mesh deformed.
    if (SkinnedMesh* mesh = cannonMesh.get()) mesh->setBlendShapeWeight(0, 0);
    shot = false;
    armed_ = false;
    wasReady_ = false;
}

void Shooting::Aim() {
    const Vec3 e = object().localEuler();
    const std::array<float, 2> move = QuillfenUtils::GetMouseInput(world());
    if (launchAngle <= 0) {
        // In flat mode both axes turn the cannon: a move of (3, 2) pixels with a damping of 0.1
        // adds 0.5 degrees.
        object().setLocalEuler({e.x, e.y + (move[0] + move[1]) * moveDamping, e.z});
        return;
    }
    // Sideways turns, up and down reaches.
    object().setLocalEuler({e.x, e.y + move[0] * moveDamping, e.z});
    // From 10 m, a 100 pixel upward drag at 0.03 m per pixel gives 13 m; at the limits further
    // movement is dropped, so dragging back responds at once.
    range_ = std::clamp(range_ + move[1] * rangePerPixel, minRange, maxRange);
    placeMarker();
    traceArc();
}

Routine Shooting::Shoot() {
    if (SceneObject* aim = aimPoint.get()) aim->setActive(false);
    const Player* shots = player.get();
    // The border must know the volley's size before the first Launched call. Without a player the
    // size is 0 and the loop is skipped.
    if (Border* b = border.get()) b->BeginVolley(shots ? shots->amountOfShots : 0);
    ++volleys_;
    for (int i = 0; shots && i < shots->amountOfShots; ++i) {
        float t = 0;
        do {
            // At 60 frames per second and a delay of 0.1 s, t grows by about 0.167 a frame, so
            // each half of the recoil takes about six frames.
            t += time().deltaTime / shootDelay_;
            if (SkinnedMesh* mesh = cannonMesh.get()) mesh->setBlendShapeWeight(0, 100 * t);
            co_await endOfFrame();
        } while (t < 1);
        // Drops the overshoot of the last rising frame, so the fall starts from exactly full
        // recoil.
        t = 1;
        do {
            t -= time().deltaTime / shootDelay_;
            if (SkinnedMesh* mesh = cannonMesh.get()) mesh->setBlendShapeWeight(0, 100 * t);
            co_await endOfFrame();
        } while (t > 0);
        fire(i, shots->amountOfShots);
        if (SoundManager* sounds = world().instance<SoundManager>()) sounds->ShootSound();
        world().events<ShootingEvents>().OnShot.raise();
        // The pause also follows the last shot, so VolleyFired comes about 0.1 s after the final
        // launch.
        co_await seconds(0.1f);
    }
    if (Border* b = border.get()) b->VolleyFired();
}

void Shooting::fire(int index, int count) {
    const RigidBody* prefab = shootPrefab.get();
    if (shootPool_.empty() || !prefab || !aimPoint.get()) return;
    const Handle<RigidBody> next = shootPool_[poolHead_];
    // The ring wraps from slot 49 to 0, so the projectile launched longest ago is reused, even if
    // it is still in flight.
    poolHead_ = (poolHead_ + 1) % shootPool_.size();
    RigidBody* body = next.get();
    if (!body) return;
    SceneObject& projectile = body->object();
    // A projectile handed out again may have been frozen by the border: it leaves as new.
    projectile.setLayer(projectileLayer_);
    body->setKinematic(projectileKinematic_);
    if (Collider* shape = projectile.component<Collider>()) shape->setEnabled(true);
    if (Rotate* spin = projectile.componentInChildren<Rotate>(true)) spin->setEnabled(true);
    body->setPosition(prefab->object().position());
    body->setRotation(prefab->object().rotation());
    // A reused body may still carry motion from its last flight, and the launch below adds to the
    // velocity instead of replacing it.
    body->setVelocity({});
    body->setAngularVelocity({});
    projectile.setActive(true);
    body->addVelocityChange(launchVelocity(landingPoint(index, count)));
    if (Border* b = border.get()) b->Launched(*body);
    ++fired_;
}

}  // namespace qf
