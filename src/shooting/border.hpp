#pragma once
// The trigger that catches a volley: each projectile on the watched layers is counted once and
// frozen upright where it lands; a full count, while the level runs, hands out the next turn.
#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;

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
    /// arrive (one bouncing off frozen ones, say), so play never stalls.
    float lateVolleySeconds = 3;

    static void describe(Fields<Border>& f);

    void checkLoaded() const override;
    void whenCreated() override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;
    void everyFrame() override;

    void Prepare() {
        passedObjects = 0;
        turnOpen_ = false;
    }
    /// A volley of `count` projectiles starts: the turn ends when all are counted...
    void BeginVolley(int count);
    /// ...or `lateVolleySeconds` after its last shot, whichever comes first.
    void VolleyFired();
    Routine NextShot();

    int counted() const { return counted_; }

private:
    GameManager* game();

    Handle<GameManager> game_;
    int counted_ = 0;  // every object counted since the scene began, for dumps
    bool turnOpen_ = false;  // a volley is out and its turn not handed over yet
    int volley_ = 0;         // which volley a late-turn wait belongs to
    Routine endLateTurn(int volley);
};

}  // namespace qf
