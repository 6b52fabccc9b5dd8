/*
 * Polls the pointer every frame and starts the emitter on a release; checkLoaded() requires ps to
 * be set, while everyFrame() tolerates an emitter destroyed later.
 */
#include "feedback/play_on_mouse_up.hpp"

#include "platform/input/input_state.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void PlayOnMouseUp::describe(Fields<PlayOnMouseUp>& f) { f.set("ps", &PlayOnMouseUp::ps); }

void PlayOnMouseUp::everyFrame() {
    if (!world().input().pointerReleased()) return;
    if (ParticleEmitter* e = ps.get()) e->play();
}

void PlayOnMouseUp::checkLoaded() const { requireSet(ps, "ps"); }

}  // namespace qf
