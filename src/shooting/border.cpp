/*
 * Follows the projectiles of a turn and decides when the turn is over. BeginVolley opens it,
 * Launched adds each projectile to flights_, and VolleyFired starts a time limit. A projectile is
 * counted when it enters the trigger, comes to rest or is lost, and leaves flights_ at that moment
 * so it is not counted twice. Reaching maxObjects or running out of time closes the turn and
 * starts NextShot, and turnOpen_ keeps both from doing so for the same turn.
 */
#include "shooting/border.hpp"

#include <algorithm>

#include "characters/rotate.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/debug_keys.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "shooting/shooting.hpp"

namespace qf {

void Border::describe(Fields<Border>& f) {
    f.set("passedObjects", &Border::passedObjects);
    f.set("maxObjects", &Border::maxObjects);
    f.set("objectLayer", &Border::objectLayer);
    f.set("lateVolleySeconds", &Border::lateVolleySeconds).positive();
    f.set("restSpeed", &Border::restSpeed).atLeast(0);
    f.set("lostBelow", &Border::lostBelow);
    f.state("turnOpen", &Border::turnOpen_);
    f.state("game", &Border::game_);
    f.state("counted", &Border::counted_);
    f.state("lost", &Border::lost_);
    f.operation("NextShot", &Border::NextShot);
}

void Border::checkLoaded() const {
    // Counted objects move to layer 0; watching it would count them again.
    if (objectLayer.contains(0)) throw DataError("fields.objectLayer: must not hold layer 0 (Default)");
    if (objectLayer.bits == 0) throw DataError("fields.objectLayer: must name at least one layer");
}

void Border::whenCreated() {
    world().publish(*this, InstancePolicy::NewestWins);
    // Made now, so the first turn raises without allocating.
    world().events<BorderEvents>();
}

void Border::whenEnabled() { listen<&Border::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel); }

void Border::beforeFirstFrame() {
    game_ = world().instance<GameManager>();
    // Room for the whole pool up front, so launches within that number do not allocate during
    // play.
    flights_.reserve(Shooting::poolSize);
}

void Border::Prepare() {
    passedObjects = 0;
    turnOpen_ = false;
    flights_.clear();
    // A hand-over or a late-turn wait of the last attempt must not reach this one.
    stopAllRoutines();
}

// Looks the manager up again when the stored handle is dead. The result can still be null, so
// callers check it.
GameManager* Border::game() {
    if (!game_.isLive()) game_ = world().instance<GameManager>();
    return game_.get();
}

void Border::triggerEntered(const Contact& contact) {
    SceneObject* other = contact.otherObject.get();
    if (!other || !objectLayer.contains(other->layer())) return;
    // Layer 0 is never watched, as checkLoaded ensures, so a further contact of this object stops
    // at the test above.
    other->setLayer(0);
    if (RigidBody* body = other->component<RigidBody>()) body->setKinematic(true);
    // Frozen, it is scenery: the next shot on the same line flies through it.
    if (Collider* shape = other->component<Collider>()) shape->setEnabled(false);
    if (Rotate* spin = other->componentInChildren<Rotate>()) spin->setEnabled(false);
    other->setLocalRotation(Quat::identity());
    if (SceneObject* first = other->child(0)) first->setLocalRotation(Quat::identity());
    ++counted_;
    const auto flight = std::find_if(flights_.begin(), flights_.end(),
                                     [&](const Flight& f) { return f.body.get() && &f.body->object() == other; });
    // Taking the flight off the list keeps watchFlights from counting the same projectile again
    // once it rests here. Before the first launch nothing is tracked, and an entering object
    // counts without a match.
    if (flight != flights_.end()) {
        *flight = flights_.back();
        flights_.pop_back();
    } else if (watching_) {
        // A straggler of a turn already over counts for none.
        return;
    }
    ++passedObjects;
    account();
}

void Border::account() {
    const GameManager* manager = game();
    // Only an open turn ends: a straggler of an ended one must not hand out another.
    if (turnOpen_ && passedObjects >= maxObjects && manager && !manager->gameOver) {
        // Reset before the hand-over: with maxObjects at 3, the third projectile closes the turn,
        // and a fourth finds turnOpen_ false.
        passedObjects = 0;
        turnOpen_ = false;
        flights_.clear();
        startRoutine(NextShot());
    }
}

// Must come before the volley's Launched calls, since it empties flights_. The new volley number
// makes a time limit still waiting from an earlier volley end without effect.
void Border::BeginVolley(int count) {
    maxObjects = count;
    passedObjects = 0;
    turnOpen_ = true;
    flights_.clear();
    ++volley_;
}

void Border::Launched(RigidBody& projectile) {
    watching_ = true;
    // The launch time gives the projectile its half second of grace in watchFlights.
    flights_.push_back({&projectile, static_cast<float>(time().time)});
}

void Border::VolleyFired() {
    if (turnOpen_) startRoutine(endLateTurn(volley_));
}

void Border::watchFlights() {
    const float now = static_cast<float>(time().time);
    // The index stays put after a removal, because the last flight has moved into that slot.
    // account may empty the list midway, so the size is read anew on each pass.
    for (std::size_t i = 0; i < flights_.size();) {
        const RigidBody* body = flights_[i].body.get();
        const bool gone = !body || !body->object().activeInHierarchy() || body->position().y < lostBelow;
        // A projectile launched at 10.0 can count as resting only after 10.5, so one that has not
        // yet picked up speed is not taken for a stopped one.
        const bool resting = body && now - flights_[i].launched > 0.5f && length(body->velocity()) < restSpeed;
        if (!gone && !resting) {
            ++i;
            continue;
        }
        flights_[i] = flights_.back();
        flights_.pop_back();
        ++lost_;
        ++passedObjects;
        account();
    }
}

Routine Border::endLateTurn(int volley) {
    co_await seconds(lateVolleySeconds);
    const GameManager* manager = game();
    // Checked after the wait, as the turn may have closed meanwhile. If volley 4 set the limit and
    // volley_ is now 5, the open turn is a newer one and must go on.
    if (!turnOpen_ || volley != volley_ || !manager || manager->gameOver) co_return;
    passedObjects = 0;
    turnOpen_ = false;
    startRoutine(NextShot());
}

void Border::everyFrame() {
    watchFlights();
    if (debugKeysOn(world()) && world().input().keyPressed(Key::S)) startRoutine(NextShot());
}

// The two events are half a second apart, so listeners can prepare before the shot begins. Prepare
// stops a pending wait, and then the second event is not raised.
Routine Border::NextShot() {
    world().events<BorderEvents>().OnPrepareNextShot.raise();
    co_await seconds(0.5f);
    world().events<BorderEvents>().OnNextShot.raise();
}

}  // namespace qf
