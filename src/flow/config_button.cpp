/*
 * Opens and closes the settings buttons by switching flags on each one's Configbtn, which does the
 * scaling over the following frames. open_ changes at once, so a toggle during the animation
 * already reverses it.
 */
#include "flow/config_button.hpp"

#include "flow/configbtn.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void ConfigButton::describe(Fields<ConfigButton>& f) {
    f.set("buttons", &ConfigButton::buttons);
    f.state("open", &ConfigButton::open_);
    f.operation("ToggleConfig", &ConfigButton::ToggleConfig);
    f.operation("OpenConfig", &ConfigButton::OpenConfig);
    f.operation("CloseConfig", &ConfigButton::CloseConfig);
}

void ConfigButton::ToggleConfig() {
    if (open_)
        CloseConfig();
    else
        OpenConfig();
}

void ConfigButton::OpenConfig() {
    open_ = true;
    for (const Handle<SceneObject>& handle : buttons) {
        SceneObject* button = handle.get();
        if (!button) continue;
        // Activated first, since a hidden button has to be active before its growth can show.
        button->setActive(true);
        if (Configbtn* scaler = button->component<Configbtn>()) {
            scaler->grow = true;
            scaler->shrink = false;
        }
    }
}

// May be called when already closed, as GameManager does on each page switch. grow and shrink are
// set as opposites, so a button never gets both.
void ConfigButton::CloseConfig() {
    open_ = false;
    // Inactive buttons only get the flag; they stay hidden.
    for (const Handle<SceneObject>& handle : buttons) {
        SceneObject* button = handle.get();
        if (!button) continue;
        if (Configbtn* scaler = button->component<Configbtn>()) {
            scaler->shrink = true;
            scaler->grow = false;
        }
    }
}

}  // namespace qf
