/*
 * Swings the object by advancing the phase t_ while the play gate is open, folding it into 0 to 1
 * and interpolating between the two markers. Preparing a level closes the gate and restores the
 * starting phase. A won level or a touch on a stop layer destroys this component, not the object,
 * which then stays where it was.
 */
#include "characters/move_between_points.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/numeric.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void MoveBetweenPoints::describe(Fields<MoveBetweenPoints>& f) {
    f.set("moveSpeed", &MoveBetweenPoints::moveSpeed);
    f.set("randomStart", &MoveBetweenPoints::randomStart);
    f.set("leftBoundary", &MoveBetweenPoints::leftBoundary);
    f.set("rightBoundary", &MoveBetweenPoints::rightBoundary);
    f.state("t", &MoveBetweenPoints::t_);
    f.state("started", &MoveBetweenPoints::started);
    f.set("stopLayer", &MoveBetweenPoints::stopLayer);
}

void MoveBetweenPoints::checkLoaded() const {
    requireSet(leftBoundary, "leftBoundary");
    requireSet(rightBoundary, "rightBoundary");
}

void MoveBetweenPoints::whenEnabled() {
    auto& events = world().events<GameManagerEvents>();
    listen<&MoveBetweenPoints::LevelEnd>(events.OnLevelWin);
    listen<&MoveBetweenPoints::Prepare>(events.OnPrepareLevel);
}

void MoveBetweenPoints::beforeFirstFrame() {
    if (!randomStart) return;
    // The drawn phase is kept in startT_ as well, so later attempts begin at the same place
    // without a new draw.
    t_ = startT_ = gameRandom(world()).range(0.0f, 1.0f);
    const SceneObject* left = leftBoundary.get();
    const SceneObject* right = rightBoundary.get();
    if (left && right) object().setPosition(lerp(left->position(), right->position(), t_));
}

void MoveBetweenPoints::everyFrame() {
    // Until play starts it waits where its swing will begin.
    if (gate_.open(world())) t_ += time().deltaTime * moveSpeed;
    const SceneObject* left = leftBoundary.get();
    const SceneObject* right = rightBoundary.get();
    // A marker destroyed in play leaves the object where it is.
    if (!left || !right) return;
    // A phase of 1.25 folds to 0.75, on the way back from the right marker; 2 is the left marker
    // again.
    object().setPosition(lerp(left->position(), right->position(), pingPong(t_, 1)));
}

void MoveBetweenPoints::collisionEntered(const Contact& contact) {
    const SceneObject* other = contact.otherObject.get();
    if (other && stopLayer.contains(other->layer())) world().destroy(*this);
}

void MoveBetweenPoints::LevelEnd() { world().destroy(*this); }

// Sets only the phase; the next everyFrame moves the object there, even with the gate still
// closed.
void MoveBetweenPoints::Prepare() {
    gate_.close();
    t_ = startT_;
}

}  // namespace qf
