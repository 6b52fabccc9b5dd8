#pragma once
// The animator component: a small state machine from a data asset, driven by boolean and
// trigger parameters addressed by the hash of their names; its clips animate the object's
// transform (and children, by relative path) and interface colours, and may invoke a
// component's named operation at a time in the clip.
#include <memory>
#include <string_view>

#include "platform/anim/animator.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class AnimatorAsset : public Asset {
public:
    AnimatorDef def;
    static void describe(Fields<AnimatorAsset>& f);
};

class Animator : public Component {
public:
    Handle<AnimatorAsset> controller;
    float speed = 1;
    static void describe(Fields<Animator>& f);

    static uint32_t hashOf(std::string_view name) { return parameterHash(name); }
    void setTrigger(uint32_t hash);
    void resetTrigger(uint32_t hash);
    void setBool(uint32_t hash, bool value);
    bool getBool(uint32_t hash) const;
    int currentState() const;

    void whenCreated() override;
    void everyFrame() override;

private:
    std::unique_ptr<AnimatorState> state_;
};

void registerAnimationTypes();

}  // namespace qf
