#pragma once
// A floating score text: rises from a fixed spot, grows, optionally wobbles, then fades
// and deactivates itself. Copies live in RisingScoresPool and are reused in turn.
#include <string>
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Text;

class RisingText : public Component {
public:
    float duration = 0;      ///< fade-out time in seconds
    float riseDuration = 0;  ///< rise phase length, counted in fixed steps added once per frame
    float rise_speed = 0;
    float scaleSpeed = 0;  ///< font-size growth per frame
    int MaxFontsize = 0;   ///< growth stops at this font size
    bool minus = false;    ///< the bare number, no "+"
    bool words = false;    ///< a random entry of wordsList instead of a number
    int points = 0;        ///< set by the pool before activation
    std::vector<std::string> wordsList;
    bool noise = false;     ///< wobble while rising
    float noiseFactor = 1;  ///< tilt oscillation speed
    float noiseMoveFactor = 10;
    float noiseMovement = 1;       ///< sideways oscillation amplitude
    Color color = Color::white();  ///< its alpha is replaced by the fade

    static void describe(Fields<RisingText>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void everyFrame() override;

    void Setup();

    float alpha() const { return alpha_; }
    Text* text() const;

private:
    void applyColour();

    Vec3 crds_delta_;
    float alpha_ = 0;
    float life_loss_ = 0;
    Handle<Text> text_;
    Vec3 startPosition_;
    float timer_ = 0;
};

}  // namespace qf
