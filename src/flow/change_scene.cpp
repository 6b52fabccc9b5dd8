#include "flow/change_scene.hpp"

#include <algorithm>
#include <iterator>

#include "platform/anim/animator_component.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void ChangeScene::describe(Fields<ChangeScene>& f) {
    f.set("anim", &ChangeScene::anim);
    f.operation("NextScene", &ChangeScene::NextScene);
    f.operation("LoadScene", &ChangeScene::LoadScene);
    f.state("changing", &ChangeScene::changing_);
}

void ChangeScene::whenCreated() { world().publish(*this, InstancePolicy::NewestWins); }

void ChangeScene::NextScene() {
    static const uint32_t change = Animator::hashOf("Change");
    if (Animator* animator = anim.get()) {
        animator->setTrigger(change);
        changing_ = true;
    }
}

int ChangeScene::sceneAfter(int active, int loaded, const std::vector<int>& rotation) {
    const auto at = std::find(rotation.begin(), rotation.end(), active);
    if (at != rotation.end()) return std::next(at) == rotation.end() ? rotation.front() : *std::next(at);
    // Scenes outside the rotation (the flow and recording scenes) keep the plain rule. The
    // divisor is the loaded scenes plus one, so with one scene loaded it alternates 0 and 1.
    return (active + 1) % (loaded + 1);
}

void ChangeScene::LoadScene() {
    world().requestSceneLoad(
        sceneAfter(world().activeSceneIndex(), world().loadedSceneCount(), world().sceneRotation()));
}

}  // namespace qf
