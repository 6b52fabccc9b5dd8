#include "flow/change_scene.hpp"

#include "platform/anim/animator_component.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void ChangeScene::describe(Fields<ChangeScene>& f) {
    f.set("anim", &ChangeScene::anim);
    f.operation("NextScene", &ChangeScene::NextScene);
    f.operation("LoadScene", &ChangeScene::LoadScene);
    f.state("changing", &ChangeScene::changing_);
}

void ChangeScene::whenCreated() { Instace = this; }

void ChangeScene::NextScene() {
    static const uint32_t change = Animator::hashOf("Change");
    if (Animator* animator = anim.get()) {
        animator->setTrigger(change);
        changing_ = true;
    }
}

void ChangeScene::LoadScene() {
    const int active = world().activeSceneIndex();
    const int loaded = world().loadedSceneCount();
    // The divisor is the loaded scenes plus one, so with one scene loaded it alternates 0 and 1.
    world().requestSceneLoad((active + 1) % (loaded + 1));
}

}  // namespace qf
