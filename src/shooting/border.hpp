#pragma once
// The trigger that catches a volley: each projectile on the watched layers is counted once and
// frozen upright where it lands (no longer in the way of later ones); a full count, while the
// level runs, hands out the next turn. A projectile of the volley that comes to rest, falls off
// the field or is taken away counts as lost, so no turn waits for it.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class RigidBody;

class Border;

/// The turn events, held by the world; only the border raises them.
struct BorderEvents {
    OwnedEvent<Border> OnNextShot;         ///< the next turn begins
    OwnedEvent<Border> OnPrepareNextShot;  ///< half a second before OnNextShot
};

/// The world's instance (World::instance) is the border created last.
class Border : public Component {
public:
    /// The shape of both turn events' handlers.
    using ShootDelegate = void();

    int passedObjects = 0;  ///< counted in this turn
    int maxObjects = 0;     ///< the count that completes the turn; the shooter sets it per volley
    LayerMask objectLayer;  ///< layers counted; layer 0 must not be among them
    /// A turn ends this long after its volley's last shot even when some projectiles never
    /// arrive nor come to rest, so play never stalls.
    float lateVolleySeconds = 3;
    /// A projectile of the volley slower than this (metres per second) after its first half
    /// second of flight, or lower than `lostBelow`, is lost.
    float restSpeed = 0.3f;
    float lostBelow = -5;

    static void describe(Fields<Border>& f);

    void checkLoaded() const override;
    void whenCreated() override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;
    void everyFrame() override;

    /// A new attempt: no turn is open and nothing is watched.
    void Prepare();
    /// A volley of `count` projectiles starts: the turn ends when all are counted or lost...
    void BeginVolley(int count);
    /// ...each one watched from its launch...
    void Launched(RigidBody& projectile);
    /// ...or `lateVolleySeconds` after its last shot, whichever comes first.
    void VolleyFired();
    Routine NextShot();

    int counted() const { return counted_; }
    int lost() const { return lost_; }

private:
    GameManager* game();
    void account();
    void watchFlights();

    Handle<GameManager> game_;
    int counted_ = 0;        // every object counted since the scene began, for dumps
    bool turnOpen_ = false;  // a volley is out and its turn not handed over yet
    int volley_ = 0;         // which volley a late-turn wait belongs to
    int lost_ = 0;           // projectiles lost since the scene began, for dumps
    bool watching_ = false;  // a shooter reports its launches: only those count
    struct Flight {
        Handle<RigidBody> body;
        float launched = 0;  // game time of the launch
    };
    // This turn's projectiles not yet counted or lost; storage kept across turns.
    std::vector<Flight> flights_;
    Routine endLateTurn(int volley);
};

}  // namespace qf
