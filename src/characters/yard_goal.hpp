#pragma once
// The keyboard yard's level: shove every box onto the pad before the clock runs out. Each box
// that reaches the pad the first time pays a coin; all of them on it at once wins; the clock
// running out, or a box shoved off the yard (it can never come back), loses.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Text;

class YardGoal : public Component {
public:
    Handle<SceneObject> zone;                ///< the pad: its position and scale give the area, on x and z
    std::vector<Handle<SceneObject>> boxes;  ///< what must be shoved onto it
    float timeLimit = 30;                    ///< seconds of play
    float lostBelow = -2;                    ///< a box lower than this fell off the yard
    Handle<Text> scoreText;                  ///< "BOXES 2/4"
    Handle<Text> clockText;                  ///< "TIME 17"
    Handle<SceneObject> hud;                 ///< the score and clock, shown from the start of play

    static void describe(Fields<YardGoal>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    /// The box's centre is over the pad.
    bool onPad(const SceneObject& box) const;

private:
    void show();

    float timeLeft_ = 0;
    int onPad_ = 0;
    std::vector<bool> paid_;
    int shownBoxes_ = -1, shownSeconds_ = -1;
    bool over_ = false;
    bool started_ = false;
};

}  // namespace qf
