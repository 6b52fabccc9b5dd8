/*
 * Sets two icons from the listener volume whenever the component is enabled, and flips them on a
 * press.
 */
#include "feedback/sound_button.hpp"

#include "platform/audio/audio_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {
namespace {

void setShown(const Handle<SceneObject>& icon, bool shown) {
    if (SceneObject* o = icon.get()) o->setActive(shown);
}

}  // namespace

void SoundButton::describe(Fields<SoundButton>& f) {
    f.set("activeObject", &SoundButton::activeObject);
    f.set("disableObject", &SoundButton::disableObject);
    f.operation("ToggleButton", &SoundButton::ToggleButton);
}

void SoundButton::whenEnabled() {
    // At exactly half volume neither icon is shown.
    const float volume = listenerVolume(world());
    setShown(activeObject, volume > 0.5f);
    setShown(disableObject, volume < 0.5f);
}

void SoundButton::checkLoaded() const {
    // Both icons are required at load, though setShown() and ToggleButton() still tolerate a null
    // handle.
    requireSet(activeObject, "activeObject");
    requireSet(disableObject, "disableObject");
}

// Flips each icon by its own current visibility without reading the volume, so the pictures follow
// the volume again only at the next whenEnabled().
void SoundButton::ToggleButton() {
    for (const Handle<SceneObject>* icon : {&activeObject, &disableObject})
        if (SceneObject* o = icon->get()) o->setActive(!o->activeInHierarchy());
}

}  // namespace qf
