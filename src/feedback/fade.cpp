/*
 * Pushes one opacity into the image and the texts through write(). whenCreated() caches the image,
 * whenEnabled() starts from transparent, and the FadeCoro() routine then moves the opacity once a
 * frame until it passes the end of its range.
 */
#include "feedback/fade.hpp"

#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace qf {

void Fade::describe(Fields<Fade>& f) {
    f.set("textToFade", &Fade::textToFade);
    f.state("imgFade", &Fade::imgFade_);
    f.set("speed", &Fade::speed).positive();
    f.operation("FadeCoro", &Fade::FadeCoro);
    f.operation("DisableCoro", &Fade::DisableCoro);
}

void Fade::whenCreated() { imgFade_ = object().component<InterfaceImage>(); }

void Fade::whenEnabled() {
    // Without a live image the texts keep their colours as well.
    if (!imgFade_.isLive()) return;
    write(0);
}

void Fade::checkLoaded() const {
    // The list may be left out; an entry in it that names nothing is a slip in the data.
    if (!textToFade.empty()) requireEntries(textToFade, "textToFade");
}

void Fade::write(float opacity) {
    const Color colour{1, 1, 1, opacity};
    if (InterfaceImage* image = imgFade_.get()) image->colour = colour;
    for (const Handle<Text>& t : textToFade)
        if (Text* text = t.get()) text->colour = colour;
}

Routine Fade::FadeCoro(bool fadeIn) {
    const float step = fadeIn ? speed : -speed;
    float opacity = fadeIn ? 0.0f : 1.0f;
    write(opacity);
    co_await nextFrame();
    for (;;) {
        // At speed 2 and frames of 0.1 s a fade-in writes 0, 0.2, 0.4 and so on, about half a
        // second in all. A value beyond the end is replaced by exactly 1 or 0 below, so an
        // overshoot is not drawn.
        opacity += step * time().deltaTime;
        if (fadeIn && opacity > 1) {
            write(1);
            co_return;
        }
        if (!fadeIn && opacity < 0) {
            write(0);
            // Stops this routine too; nothing below may touch the component.
            object().setActive(false);
            co_return;
        }
        write(opacity);
        co_await nextFrame();
    }
}

void Fade::DisableCoro() {
    if (InterfaceImage* image = imgFade_.get()) image->colour = Color::white();
}

}  // namespace qf
