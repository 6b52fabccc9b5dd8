#pragma once
// The cannon: while it is the player's turn it shows the aim marker and a dotted line, turns
// with a drag, and fires a volley of pooled projectiles when the finger is lifted, each after
// a recoil of the cannon's mesh. The border hands out the next turn.
//
// With a launch angle the aim has range: a sideways drag turns the cannon, an up and down drag
// moves the marker out and in along the ground, the dots trace the arc a projectile flies to
// it, and the projectiles of a volley land one behind the other along the line of fire.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Border;
class Shooting;
class GameManager;
class Player;
class RigidBody;
class SkinnedMesh;

/// Held by the world; only the shooter raises it.
struct ShootingEvents {
    /// Raised once per projectile, right after it is launched.
    OwnedEvent<Shooting> OnShot;
};

class Shooting : public Component {
public:
    /// The shape of OnShot's handlers.
    using ShootingDelegate = void();

    Handle<Border> border;
    float shootForce = 0;           ///< aim vector to launch velocity
    Handle<RigidBody> shootPrefab;  ///< projectile template; its position is the muzzle
    int dottedAimLineSize = 0;
    Handle<SceneObject> aimPoint;    ///< the marker; fixes the shot direction; holds the dots
    bool shot = true;                ///< busy: a volley runs or the next turn is not handed out yet
    float moveDamping = 0;           ///< degrees of turn per pixel of finger movement
    Handle<Player> player;           ///< source of amountOfShots
    Handle<SkinnedMesh> cannonMesh;  ///< blend shape 0 is the recoil, 0 to 100
    /// Elevation of every shot in degrees; 0 aims flat: the aim vector times shootForce.
    float launchAngle = 0;
    float minRange = 4;           ///< nearest the marker comes, metres from the cannon
    float maxRange = 20;          ///< farthest
    float rangePerPixel = 0.03f;  ///< metres the marker moves per pixel of finger movement up or down
    float volleySpread = 0;       ///< metres between neighbouring landing points of a volley

    static constexpr int poolSize = 50;

    static void describe(Fields<Shooting>& f);

    void checkLoaded() const override;
    void whenEnabled() override;
    void whenDisabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void Prepare();
    void PrepareShot() { shot = false; }
    void Aim();
    Routine Shoot();

    const std::vector<Handle<SceneObject>>& dottedAim() const { return dottedAim_; }
    /// The marker's distance from the cannon, with a launch angle.
    float range() const { return range_; }
    /// Where the projectile `index` of a volley of `count` is sent, and at what velocity.
    Vec3 landingPoint(int index, int count) const;
    Vec3 launchVelocity(Vec3 target) const;
    int volleysFired() const { return volleys_; }
    int projectilesFired() const { return fired_; }

private:
    GameManager* game();
    void fire(int index, int count);
    void captureStart();
    void placeMarker();
    void traceArc();
    int poolCount() const { return static_cast<int>(shootPool_.size()); }

    Handle<GameManager> game_;
    Handle<SceneObject> poolHolder_;
    // First in, first out: the head is handed out and goes straight back to the tail, so a
    // ring over fixed storage (no allocation per shot).
    std::vector<Handle<RigidBody>> shootPool_;
    std::size_t poolHead_ = 0;
    std::vector<Handle<SceneObject>> dottedAim_;
    float shootDelay_ = 0.1f;  // each half of the recoil, seconds
    // A press made while ready: only its release fires, so the finger that started the
    // level, or one put down while busy, never does.
    bool armed_ = false;
    bool wasReady_ = false;  // ready in the last frame that ran: a press now was made while ready
    // How a projectile leaves the template, restored on every launch (the border changes both).
    int projectileLayer_ = 0;
    bool projectileKinematic_ = false;
    int volleys_ = 0;
    int fired_ = 0;
    // How an attempt starts: every retry aims from here again.
    bool started_ = false;
    Vec3 startEuler_{};
    Vec3 markerStart_{};  // the marker's local position
    float range_ = 0;
};

}  // namespace qf
