/*
 * Carries its object along a path that is rebuilt from a route at each level preparation. Spawn
 * chooses the route, draws the hoop spacing, shows or hides the route points and keeps every
 * second one as the path, with one heading per segment. NextLevel resets the progress and measures
 * the first segment, so it has to come after Spawn. While a game runs, everyFrame moves and turns
 * the object; both steps read currentIndex for the segment and elapsed_ for the progress along it.
 */
#include "hoops/interpolation.hpp"

#include <algorithm>

#include "flow/game_manager.hpp"
#include "hoops/percentage_manager.hpp"
#include "hoops/waypoints.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Interpolation::describe(Fields<Interpolation>& f) {
    f.set("bigDanceScene", &Interpolation::bigDanceScene);
    f.state("elapsed", &Interpolation::elapsed_);
    f.set("speed", &Interpolation::speed).atLeast(0);
    f.set("rotationSpeed", &Interpolation::rotationSpeed);
    f.state("distanceToNextPoint", &Interpolation::distanceToNextPoint_);
    f.state("game", &Interpolation::game_);
    f.set("waypoints", &Interpolation::waypoints);
    f.set("currentIndex", &Interpolation::currentIndex).atLeast(0);
    f.state("startPosition", &Interpolation::startPosition_);
    f.state("m_rotations", &Interpolation::m_rotations_);
    f.set("wp", &Interpolation::wp);
    f.set("levelRoute", &Interpolation::levelRoute);
    f.set("levelEnding", &Interpolation::levelEnding);
    f.state("startSpeed", &Interpolation::startSpeed_);
    f.set("hoop", &Interpolation::hoop);
    f.set("percentageManager", &Interpolation::percentageManager);
    f.set("nextPointDistance", &Interpolation::nextPointDistance).atLeast(0);
    f.set("lerpSpeed", &Interpolation::lerpSpeed);
    f.state("hoopSpacing", &Interpolation::spacing_);
    f.operation("Spawn", &Interpolation::Spawn);
}

void Interpolation::whenEnabled() {
    // Made now, so the path's end raises without allocating.
    world().events<InterpolationEvents>();
    listen<&Interpolation::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&Interpolation::NextLevel>(world().events<GameManagerEvents>().OnNextLevel);
}

void Interpolation::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void Interpolation::everyFrame() {
    GameManager* game = game_.get();
    if (game && !game->gameOver) Interpolate();
}

// A point that no longer exists reads as the world origin, so the indices after it stay valid. The
// index itself is not checked: callers must keep it between 0 and the path size less one.
Vec3 Interpolation::pathPoint(int index) const {
    const SceneObject* o = waypoints[static_cast<std::size_t>(index)].get();
    return o ? o->position() : Vec3{};
}

void Interpolation::Prepare() {
    if (startPosition_ == Vec3{}) startPosition_ = object().position();
    // Read before Spawn sets it: the first preparation leaves the object's own rotation alone,
    // later ones turn it to the first segment's heading.
    const bool turn = spawned_;
    // Spawn first: a level that brings its own route starts where that route does.
    Spawn();
    if (!waypoints.empty()) object().setPosition(pathPoint(0));
    if (turn && !m_rotations_.empty()) object().setRotation(m_rotations_[0]);
}

void Interpolation::Spawn() {
    PercentageManager* counter = percentageManager.get();
    // Spawn counts the hoops up one by one below, so the total of the previous level must go
    // first.
    if (counter) counter->totalAmount = 0;
    waypoints.clear();
    m_rotations_.clear();
    spawned_ = true;
    levelEnding = false;
    startSpeed_ = speed;

    static const std::vector<Handle<SceneObject>> kNoRoute;
    const Waypoints* chosen = Waypoints::choose(world(), wp, levelRoute);
    // Drawn whatever the range (one draw), so a level's range moves no later draw of the generator.
    spacing_ = bigDanceScene
                   ? 6
                   : gameRandom(world()).range(chosen ? chosen->minSpacing : 4, chosen ? chosen->maxSpacing : 20);
    const int s = spacing_;

    const std::vector<Handle<SceneObject>>& route = chosen ? chosen->waypoints : kNoRoute;
    const int count = static_cast<int>(route.size());
    waypoints.reserve(static_cast<std::size_t>(count / 2 + 1));
    const float routeHeight = count > 0 && route[0].isLive() ? route[0]->position().y : 0;

    for (int b = 0; b < count; ++b) {
        SceneObject* point = route[static_cast<std::size_t>(b)].get();
        // A missing point adds neither a hoop nor a path entry, so the path simply closes up over
        // it.
        if (!point) continue;
        MeshRenderer* renderer = point->component<MeshRenderer>();
        if (bigDanceScene) {
            const Vec3 p = point->position();
            point->setPosition({p.x, routeHeight, p.z});
        }
        // With spacing 6 and 30 route points the hoops stand at 6, 12 and 18: index 0 is ruled out
        // as the start, and 24 falls within the last spacing. The spacing must not be 0, since the
        // remainder would be undefined.
        if (b % s == 0 && b >= 2 && b < count - s) {
            if (counter) ++counter->totalAmount;
            point->setActive(true);
            // The hoop takes its rim colour from the second material, on its own copy of the first.
            // A second material left empty in the data is skipped, not followed.
            if (const Material* second = renderer ? renderer->materialAt(1) : nullptr)
                renderer->material().setColor("_BaseColor", second->getColor("_BaseColor"));
        } else {
            // Also hides hoops that an earlier spawn left showing on the same route.
            point->setActive(false);
        }
        // Even route indices form the path whether or not they carry a hoop. With spacing 5, the
        // hoop at route index 5 lies between path points 2 and 3, which are route points 4 and 6.
        if (b % 2 == 0) waypoints.emplace_back(point);
    }

    const int n = static_cast<int>(waypoints.size());
    const float height = object().position().y;
    m_rotations_.reserve(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int j = 0; j + 1 < n; ++j) {
        Vec3 from = pathPoint(j);
        Vec3 to = pathPoint(j + 1);
        // Both ends get the same height, so the headings are level and a climbing route does not
        // pitch the carrier.
        from.y = height;
        to.y = height;
        m_rotations_.push_back(Quat::lookRotation(normalized(to - from), Vec3::up()));
    }

    // Runs after the loop above has settled the heights. Each point faces the one before it, and
    // ColorIndicator relies on that when it takes -forward as the flight direction; point 0 keeps
    // its rotation.
    for (int k = 0; k + 1 < count; ++k) {
        SceneObject* previous = route[static_cast<std::size_t>(k)].get();
        SceneObject* point = route[static_cast<std::size_t>(k + 1)].get();
        if (previous && point) point->lookAt(previous->position(), Vec3::up());
    }
}

// For first points 10 apart the stored distance is 100, so at speed 5 the progress grows by 0.05 a
// second instead of 0.5. A path of one point measures against itself and stores 0.
void Interpolation::NextLevel() {
    elapsed_ = 0;
    currentIndex = 0;
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return;
    // Squared on purpose: the first segment starts slowly.
    distanceToNextPoint_ = sqrLength(pathPoint(0) - pathPoint(std::min(1, n - 1)));
}

void Interpolation::Interpolate() {
    // A negative index parks the follower: it stays in place, facing along the world axes.
    if (currentIndex < 0) {
        object().setRotation(Quat::identity());
        return;
    }
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return;
    if (currentIndex >= n && game_.isLive() && !game_->gameOver) {
        currentIndex = 0;
        world().events<InterpolationEvents>().OnLevelFinished.raise();
    }

    const Vec3 p = object().position();
    const Vec3 q = pathPoint(std::min(currentIndex + 1, n - 1));
    if (sqrLength(p - q) < nextPointDistance) {
        elapsed_ = 0;
        ++currentIndex;
        // With 10 path points the level is won on reaching point 8. Returning here also keeps
        // currentIndex + 1 inside the path for the distance below.
        if (currentIndex >= n - 2) {
            if (GameManager* game = game_.get()) game->LevelFinish(true);
            return;
        }
        distanceToNextPoint_ = distance(pathPoint(currentIndex), pathPoint(currentIndex + 1));
    }

    const float dt = time().deltaTime;
    // Progress as a fraction of the segment: at speed 5 a length of 10 takes 2 seconds. It may run
    // past 1 and is clamped where it is used.
    elapsed_ += (speed / distanceToNextPoint_) * dt;
    // A segment index set past the path in data reads the last point rather than beyond it.
    const int from = std::min(currentIndex, n - 1);
    const int to = std::min(currentIndex + 1, n - 1);
    // The object chases this pacing point at no more than its speed instead of being set on it. A
    // segment begins while the object is still up to the arrival radius short of its first point,
    // and placing it directly would make it jump.
    const Vec3 pacing = lerp(pathPoint(from), pathPoint(to), std::min(1.0f, elapsed_));
    object().setPosition(moveTowards(p, pacing, speed * dt));
    HandleLookRotation();
}

// Blends from this segment's heading to the next one's over the whole segment, so the turn is
// complete when the next segment begins. Past the last heading both indices clamp to it and the
// rotation holds still.
void Interpolation::HandleLookRotation() {
    const int headings = static_cast<int>(m_rotations_.size());
    if (headings == 0) return;
    const int from = std::min(currentIndex, headings - 1);
    const int to = std::min(currentIndex + 1, headings - 1);
    object().setRotation(slerp(m_rotations_[static_cast<std::size_t>(from)], m_rotations_[static_cast<std::size_t>(to)],
                               std::min(1.0f, elapsed_)));
}

// Appends to the list without clearing it, so the caller decides whether earlier points stay.
void followerRoutes(World& world, std::vector<Vec3>& out) {
    for (Component* c : world.components()) {
        // The exact type match is what makes the cast below valid.
        if (&c->type() != TypeTag<Interpolation>::info || !c->isActiveAndEnabled()) continue;
        for (const Handle<SceneObject>& point : static_cast<Interpolation*>(c)->waypoints)
            if (point) out.push_back(point->position());
    }
}

}  // namespace qf
