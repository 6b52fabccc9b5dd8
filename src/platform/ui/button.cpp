/*
 * Invokes the onClick actions under the same checks whether code calls click() or the described
 * "Click" operation runs.
 */
#include "platform/ui/button.hpp"

namespace qf {

void Button::describe(Fields<Button>& f) {
    f.set("onClick", &Button::onClick);
    f.set("interactable", &Button::interactable);
    f.operation("Click", &Button::click);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    invokeActions(onClick);
}

}  // namespace qf
