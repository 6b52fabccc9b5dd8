#pragma once
// Fades an interface image and a set of interface texts in or out together, white with one
// opacity. Enabling it makes them transparent; FadeCoro(true) or FadeCoro(false), started by a
// binding in the scene, then raises or lowers the opacity, and a finished fade-out deactivates
// the object, so its next activation starts transparent again.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class InterfaceImage;
class Text;

class Fade : public Component {
public:
    std::vector<Handle<Text>> textToFade;  ///< faded with the image; may be empty
    float speed = 2;                       ///< opacity change per second

    static void describe(Fields<Fade>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void checkLoaded() const override;

    Routine FadeCoro(bool fadeIn);
    /// The image fully opaque white at once; the texts keep their colours.
    void DisableCoro();

private:
    void write(float opacity);

    Handle<InterfaceImage> imgFade_;  // the image on the same object
};

}  // namespace qf
