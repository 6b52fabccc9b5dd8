#pragma once
// The player's hold on a water jet: while a finger is down in play the jet flows and a drag
// turns it (sideways for the heading, up and down for the height, both within limits), and
// the tank drains. A target the jet lands on soaks; when every target of the level is filled
// the win reactions run, when the tank runs dry first the loss ones. At the level's end the
// flowing jet freezes and dissolves, then stops.
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class InterfaceImage;
class WaterLaser;
class WaterTarget;

class WaterAim : public Component {
public:
    Handle<WaterLaser> laser;         ///< none: the jet on its own object
    float reach = 16;                 ///< the jet's length while it flows
    float degreesPerPixel = 0.08f;    ///< turn per pixel of drag
    float yawLimit = 35;              ///< degrees either side of the starting heading
    float pitchUp = 6;                ///< degrees above the starting height
    float pitchDown = 12;             ///< degrees below it
    float water = 8;                  ///< seconds of flow in a full tank
    float dissolveTime = 0.6f;        ///< seconds from the end's freeze to the stop
    Handle<InterfaceImage> gauge;     ///< optional: filled by what is left in the tank
    Handle<SceneObject> gaugeRoot;    ///< optional: shown only while a level is played
    Handle<InterfaceImage> progress;  ///< optional: filled by the share of filled targets
    Actions onAllFilled;              ///< once, when the last target fills
    Actions onEmpty;                  ///< once, when the tank runs dry with targets left

    static void describe(Fields<WaterAim>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void Begin();  // a level starts: a full tank, this level's targets
    void Reset();  // a new attempt is prepared: the jet back home, dry and whole
    void End();    // the level ended: freeze and dissolve what flows
    float waterLeft() const { return waterLeft_; }

private:
    WaterLaser* jet() const;
    bool playing() const;
    void setFlow(bool on);
    void turn(float dx, float dy);
    void soakLanded(float dt);
    void countTargets();

    std::vector<Handle<WaterTarget>> targets_;
    Vec3 home_{};
    float yaw_ = 0;
    float pitch_ = 0;
    float waterLeft_ = 0;
    bool flowing_ = false;
    bool decided_ = false;  // the win or loss reactions ran
    float stopIn_ = -1;     // seconds to the stop after an end's dissolve; <0: none due
    int filledCount_ = 0;
};

}  // namespace qf
