/*
 * Runs one floating text through a rise and then a fade, restarting from scratch on each
 * activation. whenCreated() remembers the resting place and the widget, whenEnabled() restores the
 * starting state and has Setup() choose the string and rates, and everyFrame() moves, grows and
 * fades the text until it deactivates its object. Whoever activates it must therefore set points
 * beforehand.
 */
#include "feedback/rising_text.hpp"

#include <cmath>
#include <string_view>

#include "platform/math/numeric.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void RisingText::describe(Fields<RisingText>& f) {
    f.state("crds_delta", &RisingText::crds_delta_);
    f.state("alpha", &RisingText::alpha_);
    f.state("life_loss", &RisingText::life_loss_);
    // Has to be above zero because Setup() divides by it.
    f.set("duration", &RisingText::duration).positive();
    f.set("riseDuration", &RisingText::riseDuration).atLeast(0);
    f.set("rise_speed", &RisingText::rise_speed);
    f.set("scaleSpeed", &RisingText::scaleSpeed);
    f.set("MaxFontsize", &RisingText::MaxFontsize).atLeast(0);
    f.set("minus", &RisingText::minus);
    f.set("words", &RisingText::words);
    f.set("points", &RisingText::points);
    f.set("wordsList", &RisingText::wordsList);
    f.set("noise", &RisingText::noise);
    f.set("noiseFactor", &RisingText::noiseFactor);
    f.set("noiseMoveFactor", &RisingText::noiseMoveFactor);
    f.set("noiseMovement", &RisingText::noiseMovement);
    f.state("text", &RisingText::text_);
    f.state("startPosition", &RisingText::startPosition_);
    f.set("color", &RisingText::color);
    f.state("timer", &RisingText::timer_);
}

Text* RisingText::text() const { return text_.get(); }

void RisingText::whenCreated() {
    // Taken once, before any movement, so that each reuse starts from the same spot and not from
    // where the last rise ended.
    startPosition_ = object().localPosition();
    // The template carries the text widget on the same object or below it.
    Text* t = object().component<Text>();
    if (!t) t = object().componentInChildren<Text>(true);
    text_ = t;
}

void RisingText::whenEnabled() {
    object().setLocalEuler({0, 0, 0});
    alpha_ = 1;
    timer_ = 0;
    crds_delta_ = {0, 1, 0};
    life_loss_ = 0.5f;
    object().setLocalPosition(startPosition_);
    if (Text* t = text_.get()) t->fontSize = 0;
    applyColour();
    Setup();
}

void RisingText::Setup() {
    Text* t = text_.get();
    // minus takes precedence: with both flags set, the number is shown and no word is picked.
    if (minus) {
        if (t) t->setInt(points);
    } else if (words) {
        // Guarantees at least one entry to pick from.
        if (wordsList.empty()) wordsList.emplace_back("Amazing");
        const int index = gameRandom(world()).range(0, static_cast<int>(wordsList.size()));
        if (t) t->setText(wordsList[static_cast<std::size_t>(index)]);
    } else if (t) {
        // Built in a stack buffer: a hoop pass must not allocate.
        char buf[24];
        buf[0] = '+';
        // Digits start after the plus sign, so the view is one longer than n: 125 gives n = 3 and
        // the four characters "+125". If nothing was written, the plus sign stands alone.
        const int n = formatIntTo(buf + 1, sizeof buf - 1, points);
        t->setText(std::string_view(buf, static_cast<std::size_t>(n > 0 ? n + 1 : 1)));
    }
    // Alpha lost per second: a duration of 2 gives 0.5, which takes alpha from 1 to 0 in two
    // seconds.
    life_loss_ = 1.0f / duration;
    crds_delta_ = {0, rise_speed, 0};
}

void RisingText::applyColour() {
    if (Text* t = text_.get()) t->colour = Color{color.r, color.g, color.b, alpha_};
}

void RisingText::everyFrame() {
    const Time& clock = time();
    // The fixed step, not the frame time: the rise is paced per rendered frame.
    timer_ += clock.fixedDeltaTime;
    // With a fixed step of 0.02 and a riseDuration of 1 the rise lasts about 50 frames, whatever
    // the frame rate.
    if (timer_ < riseDuration) {
        object().translate(crds_delta_ * clock.fixedDeltaTime);
        if (noise) {
            const float now = static_cast<float>(clock.time);
            // Swings the tilt between -30 and 30 degrees.
            object().setLocalEuler({0, 0, pingPong(now * noiseFactor, 60) - 30});
            // A step added each frame, not a position: with noiseMovement at 1 it ranges from -0.5
            // to 0.5.
            object().translate({noiseMovement / 2 - pingPong(now * noiseMoveFactor, noiseMovement), 0, 0});
        }
        Vec3 p = object().localPosition();
        // Holds the text in its parent's z = 0 plane, whatever the moves above did to z.
        p.z = 0;
        object().setLocalPosition(p);
    } else {
        // Uses the real frame time, unlike the rise, so duration holds in seconds.
        alpha_ -= clock.deltaTime * std::fabs(life_loss_);
        applyColour();
    }
    // Growth goes on through both phases, and the last step may pass the limit: steps of 3 with a
    // maximum of 20 end at 21.
    if (Text* t = text_.get(); t && t->fontSize < static_cast<float>(MaxFontsize)) t->fontSize += scaleSpeed;
    if (alpha_ <= 0) object().setActive(false);
}

}  // namespace qf
