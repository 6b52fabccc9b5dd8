#pragma once
// The animator component: a small state machine from a data asset, driven by boolean and
// trigger parameters addressed by the hash of their names; its clips animate the object's
// transform (and children, by relative path) and interface colours, and may invoke a
// component's named operation at a time in the clip.
//
// Colour, alpha and fill tracks reach the interface through the field registry, so this
// module needs no interface code: the first component on the target with a Color field
// named "colour" (or "color") takes colour and alpha; the first with a field named
// "fillAmount" takes fill, written through that field's own kind (which may clamp it).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

// An animator definition in data: {"type": "AnimatorAsset", "fields": {"definition": {
//   "params": [{"name": "Change", "kind": "trigger"}, {"name": "Dance", "kind": "bool", "default": false}],
//   "states": [{"name": "Idle", "loop": true, "clip": {"length": 1, "tracks": [...], "events": [...]},
//               "transitions": [{"to": "Close", "when": [{"param": "Change"}], "exitTime": 0.5}]}],
//   "anyState": [ transitions ], "initial": "Idle"}}}
// A track is {"target": "Child/Path" or "", "property": "position" | "euler" | "scale" |
// "colour" | "alpha" | "fill" | "active", "keys": [[time, values...], ...]}; a key may also be
// {"time": t, "value": [values...], "step": true}. An event is {"time": t, "call": "Operation"},
// optionally with "arg": a number, true/false or a text; it invokes that operation of every
// component of the animator's own object that has it (a scene refuses an event that none takes).
// A condition is {"param": NAME, "is": true | false | "trigger"}, by default "trigger" for a
// trigger and true for a bool. A clip's length defaults to its last key or event.
class AnimatorAsset : public Asset {
public:
    AnimatorDef def;
    static void describe(Fields<AnimatorAsset>& f);
};

template <>
const FieldKind& basicFieldKind<AnimatorDef>();

class Animator : public Component {
public:
    Handle<AnimatorAsset> controller;
    float speed = 1;  ///< multiplies the scaled frame time
    static void describe(Fields<Animator>& f);

    static uint32_t hashOf(std::string_view name) { return parameterHash(name); }
    // Parameters the definition does not declare are ignored; reads of them give false.
    void setTrigger(uint32_t hash);
    void resetTrigger(uint32_t hash);
    void setBool(uint32_t hash, bool value);
    bool getBool(uint32_t hash) const;
    /// Index of the current state in the definition; -1 without a controller.
    int currentState() const;

    void whenLoaded() override;
    void whenCreated() override;
    void everyFrame() override;
    // Switched off, it starts over from its initial state with the parameters' defaults, so
    // that a page shown again plays its clip (and its events) again.
    void whenDisabled() override;
    /// Every clip event must reach an operation of this object that takes its argument.
    void checkLoaded() const override;

private:
    struct Sink;
    enum class Property { None, Position, Euler, Scale, Colour, Alpha, Fill, Active };
    // Where one track of one state writes; found on first use and again once it dies.
    struct Binding {
        Property property = Property::None;
        Handle<SceneObject> target;
        Handle<Component> component;
        const FieldInfo* field = nullptr;
    };

    // (Re)builds the running state when the controller is first seen or has changed.
    void ensureState();
    bool stateCurrent() const;
    void buildState();
    void applyTrack(int track, const Vec4& value);
    bool resolve(Binding& b, const Track& track);

    std::unique_ptr<AnimatorState> state_;
    Handle<AnimatorAsset> builtFor_;
    std::vector<Binding> bindings_;  // every state's tracks, state after state
    std::vector<int> firstBinding_;  // per state: index of its first track in bindings_
    int shownState_ = -1;            // mirror of the current state, for dumps
    bool updating_ = false;          // an event's operation may not rebuild the state mid-update
};

void registerAnimationTypes();

}  // namespace qf
