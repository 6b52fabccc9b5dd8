#pragma once
// The finish line: its win plays the finish's effects, reports the won level and sends the
// drone gliding on over the multiplier runway, where the player decides where it lands.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class LevelEnding;
class ParticleEmitter;

class Meta : public Component {
public:
    std::vector<Handle<ParticleEmitter>> particles;  ///< played on a win, in order

    // The finish movement. After the win the carrier (and the body on it) glides forward over
    // the runway, weaving over the block ahead, while the finger is held; a finger that is up
    // from dropAfter seconds into the glide (so a thumb still pumping from the level does not
    // drop it on the line), or the end of the glide, drops the body, which keeps its forward
    // speed while it falls and lands on what is below. A glide held to its end overshoots the
    // runway, so the best block takes a timed release.
    // A finish inside level content cannot name scene objects, so by default the body is the
    // object tagged "Player" and the carrier its parent.
    Handle<SceneObject> carrier;  ///< moved forward; none: the body's parent
    Handle<SceneObject> body;     ///< the player's body, below the carrier; its height is set
    Handle<LevelEnding> runway;   ///< the blocks to weave over; none: straight on
    float glideSpeed = 8;         ///< forward, units per second, gliding and falling
    float glideHeight = 3.5f;     ///< world height the body makes for while gliding
    float climbRate = 4;          ///< units per second towards glideHeight
    float glideTime = 6;          ///< seconds of glide before the body drops by itself
    float dropAfter = 1;          ///< a release earlier than this in the glide is not yet a drop
    float fallGravity = 18;       ///< downward acceleration of the drop
    float landHeight = 0.3f;      ///< world height of the body's centre at rest on a block
    float steerRate = 6;          ///< sideways units per second towards the block ahead
    // After the landing: a body resting off every block pays x1 once landWait has passed
    // without a block's payout; the win page follows the landing by pageDelay seconds, so the
    // multiplier and the counting coins are seen first.
    float landWait = 0.25f;
    float pageDelay = 1.6f;

    static void describe(Fields<Meta>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;

    void WinAnimation();
    Routine PlayerMovement();
    void Prepare();

    enum class Glide : int { None, Gliding, Falling, Landed };
    Glide glide() const { return glide_; }

private:
    float blockAheadX(float z, float fallback) const;
    Routine landing();
    void showPage();

    Handle<GameManager> game_;
    Glide glide_ = Glide::None;
    float glideClock_ = 0;
    float fallSpeed_ = 0;
};

}  // namespace qf
