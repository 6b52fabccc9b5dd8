#include "hoops/dance_controll.hpp"

#include "flow/game_manager.hpp"
#include "platform/anim/animator_component.hpp"

namespace qf {

DanceControll::DanceControll() : danceHash_(static_cast<int32_t>(Animator::hashOf("Dance"))) {}

void DanceControll::describe(Fields<DanceControll>& f) {
    f.set("animator", &DanceControll::animator);
    f.state("danceHash", &DanceControll::danceHash_);
}

void DanceControll::whenEnabled() {
    GameManager::OnNextLevel.subscribe<&DanceControll::NextLevel>(this);
    GameManager::OnPrepareLevel.subscribe<&DanceControll::Prepare>(this);
}

void DanceControll::whenDisabled() {
    GameManager::OnNextLevel.unsubscribe<&DanceControll::NextLevel>(this);
    GameManager::OnPrepareLevel.unsubscribe<&DanceControll::Prepare>(this);
}

void DanceControll::NextLevel() {
    if (Animator* a = animator.get()) a->setBool(static_cast<uint32_t>(danceHash_), true);
}

void DanceControll::Prepare() {
    if (Animator* a = animator.get()) a->setBool(static_cast<uint32_t>(danceHash_), false);
}

}  // namespace qf
