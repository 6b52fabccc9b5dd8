/*
 * Polls the world's shared touch reader once a frame and turns each change to a new swipe
 * direction into one dash of the Character on this object. Before reading the direction it writes
 * its own input type and threshold into the reader, so while this component runs, other values set
 * there do not last. Without a reader or a Character the frame is skipped and the last direction
 * is kept.
 */
#include "characters/swipe_dash.hpp"

#include "characters/character.hpp"
#include "characters/touch_movement.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/log.hpp"
#include "platform/math/fmath.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void SwipeDash::describe(Fields<SwipeDash>& f) {
    f.set("minMovement", &SwipeDash::minMovement).atLeast(0);
    f.state("character", &SwipeDash::character_);
    f.state("lastDirection", &SwipeDash::lastDirection_);
    f.state("dashes", &SwipeDash::dashes_);
}

void SwipeDash::checkLoaded() const {
    if (!object().component<Character>()) throw DataError("a SwipeDash needs a Character on its object");
}

void SwipeDash::beforeFirstFrame() { character_ = object().component<Character>(); }

void SwipeDash::afterFrameUpdates() {
    TouchMovement* reader = world().instance<TouchMovement>();
    Character* character = character_.get();
    if (!reader || !character) return;
    // The reader may have come with an earlier scene: this level wants swipes, and flicks only.
    reader->inputType = TouchMovement::InputType::Touch;
    reader->minMovement = minMovement;
    const TouchMovement::Direction now = reader->direction;
    // A swipe lasts several frames in one direction; it dashes once, when it turns that way.
    const bool fresh = now != lastDirection_;
    // Stored before the early return so that none is remembered too: right, right, none, right
    // dashes twice, while right, up dashes once each way.
    lastDirection_ = now;
    // Leaving on none also keeps the zero vector of dashDirection away from setForward and Dash.
    if (!fresh || now == TouchMovement::Direction::none) return;
    const Vec3 way = dashDirection(now);
    object().setForward(way);
    character->Dash(way);
    ++dashes_;
}

// Screen up and down become world z, and y stays 0, so the dash is level; each direction but none
// gives a unit vector.
Vec3 SwipeDash::dashDirection(TouchMovement::Direction d) {
    switch (d) {
        case TouchMovement::Direction::left:
            return {-1, 0, 0};
        case TouchMovement::Direction::right:
            return {1, 0, 0};
        case TouchMovement::Direction::up:
            return {0, 0, 1};
        case TouchMovement::Direction::down:
            return {0, 0, -1};
        case TouchMovement::Direction::none:
            break;
    }
    return {};
}

}  // namespace qf
