#pragma once
// The player's drone: lifted while the pointer is held during play, hovering between runs.
// Passing a hoop counts it and plays the feedback; touching a fail layer loses the level.
#include "flow/crashable.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class DroneCamera;
class GameManager;
class ParticleEmitter;
class ParticlePool;
class RigidBody;
class RisingScoresPool;

class DroneControl;

/// Held by the world; only the drone raises it.
struct DroneControlEvents {
    /// Raised once for each hoop passed.
    OwnedEvent<DroneControl> OnHoopChecked;
};

class DroneControl : public Crashable {
public:
    /// The shape of OnHoopChecked's handlers.
    using DroneDelegate = void();

    Handle<ParticleEmitter> likeParticle;  ///< played on the drone at every hoop
    LayerMask checkpointLayer;             ///< layers of hoop triggers
    LayerMask failLayer;                   ///< layers that lose the level on contact
    Handle<RigidBody> rb;
    /// Upward velocity added per rendered frame while held is upSpeed × the fixed step.
    float upSpeed = 0;
    Handle<SceneObject> m_target;  ///< not used by the drone
    // The crash: a burst on the drone, a shake of the view and an impact pulse, played out in
    // slow motion for crashPause seconds of real time before the level is lost. A pause of 0
    // loses the level at the contact.
    Handle<ParticleEmitter> crashParticle;
    Handle<DroneCamera> crashCamera;
    float crashPause = 0;
    float crashTimeScale = 0.25f;

    static void describe(Fields<DroneControl>& f);

    void whenEnabled() override;
    void whenDisabled() override;
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;
    void collisionEntered(const Contact& contact) override;
    void everyFrame() override;

    void Prepare();
    void NextLevel();
    void LevelEnd();
    bool Crash() override;

    bool crashed() const { return crashLeft_ > 0; }

private:
    void crash();
    void endCrash();

    float hoopTimer_ = 0;
    Handle<RisingScoresPool> risingScores_;
    Handle<GameManager> game_;
    Handle<ParticlePool> particlePool_;
    float crashLeft_ = 0;  // real seconds of the crash still to play; 0 when not crashing
    int crashes_ = 0;      // crashes begun in this level, for dumps
};

}  // namespace qf
