/*
 * Sets one animator bool, addressed by the hash of "Dance", when the next-level event arrives and
 * clears it at level preparation; without an animator both handlers do nothing.
 */
#include "hoops/dance_controll.hpp"

#include "flow/game_manager.hpp"
#include "platform/anim/animator_component.hpp"
#include "platform/scene/world.hpp"

namespace qf {

// The hash is kept signed, and the handlers cast it back to unsigned, which restores the same
// bits.
DanceControll::DanceControll() : danceHash_(static_cast<int32_t>(Animator::hashOf("Dance"))) {}

void DanceControll::describe(Fields<DanceControll>& f) {
    f.set("animator", &DanceControll::animator);
    f.state("danceHash", &DanceControll::danceHash_);
}

void DanceControll::whenEnabled() {
    listen<&DanceControll::NextLevel>(world().events<GameManagerEvents>().OnNextLevel);
    listen<&DanceControll::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
}

void DanceControll::NextLevel() {
    if (Animator* a = animator.get()) a->setBool(static_cast<uint32_t>(danceHash_), true);
}

void DanceControll::Prepare() {
    if (Animator* a = animator.get()) a->setBool(static_cast<uint32_t>(danceHash_), false);
}

}  // namespace qf
