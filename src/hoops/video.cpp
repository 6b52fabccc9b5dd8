/*
 * Hides a list of objects when the component is enabled, and turns the space key into a debugger
 * pause request.
 */
#include "hoops/video.hpp"

#include "platform/input/input_state.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Video::describe(Fields<Video>& f) {
    f.set("hide", &Video::hide);
    f.operation("Hide", &Video::Hide);
}

// The previous scales are not kept, so nothing here can restore them; dead handles are skipped.
void Video::Hide() {
    // Scaled away rather than deactivated: their components keep running.
    for (const Handle<SceneObject>& h : hide)
        if (SceneObject* o = h.get()) o->setLocalScale({0, 0, 0});
}

void Video::everyFrame() {
    if (world().input().keyPressed(Key::Space)) requestDebuggerPause();
}

}  // namespace qf
