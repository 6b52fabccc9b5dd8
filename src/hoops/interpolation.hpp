#pragma once
// The path follower: at each level preparation it turns the route into hoops and a flight
// path; during play it carries its object (and the drone below it) along that path and
// wins the level on arriving at the second-to-last path point.
#include <vector>

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class PercentageManager;
class Waypoints;

class Interpolation;

/// Held by the world; only the follower raises it.
struct InterpolationEvents {
    /// Raised when the segment index runs past the path; nothing in the game listens.
    OwnedEvent<Interpolation> OnLevelFinished;
};

class Interpolation : public Component {
public:
    /// The shape of OnLevelFinished's handlers.
    using GameDelegate = void();

    /// Spacing fixed at 6 and every route point put at route point 0's height.
    bool bigDanceScene = false;
    float speed = 0;          ///< world units per second
    float rotationSpeed = 0;  ///< not used by the follower
    /// The flight path (every second route point); rebuilt at every spawn.
    std::vector<Handle<SceneObject>> waypoints;
    int currentIndex = 0;  ///< path index where the current segment starts
    Handle<Waypoints> wp;
    /// Take the route that the level content brought at each spawn, instead of `wp`.
    bool levelRoute = false;
    bool levelEnding = false;
    Handle<SceneObject> hoop;  ///< not used by the follower
    Handle<PercentageManager> percentageManager;
    /// Arrival threshold on the SQUARED distance: 4 means an arrival radius of 2.
    float nextPointDistance = 0;
    float lerpSpeed = 0;  ///< not used by the follower

    static void describe(Fields<Interpolation>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void Prepare();
    void NextLevel();
    void Spawn();
    void Interpolate();
    void HandleLookRotation();

    float elapsed() const { return elapsed_; }
    float distanceToNextPoint() const { return distanceToNextPoint_; }
    const std::vector<Quat>& rotations() const { return m_rotations_; }
    /// The spacing drawn by the last spawn.
    int hoopSpacing() const { return spacing_; }

private:
    Vec3 pathPoint(int index) const;
    int lastPathIndex() const { return static_cast<int>(waypoints.size()) - 1; }

    float elapsed_ = 0;
    float distanceToNextPoint_ = 0;
    Handle<GameManager> game_;
    Vec3 startPosition_;
    std::vector<Quat> m_rotations_;
    bool spawned_ = false;  // the heading list exists from the first spawn on
    float startSpeed_ = -1;
    int spacing_ = 0;
};

/// The flight path of every active follower, point after point, for the level maker's overlay.
void followerRoutes(World& world, std::vector<Vec3>& out);

}  // namespace qf
