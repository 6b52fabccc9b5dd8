#pragma once

#include "platform/math/vec.hpp"
#include "platform/scene/argument.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

/// Identifier of an animator parameter: the 32-bit FNV-1a hash of its name.
constexpr uint32_t parameterHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// ---- definition: plain data, filled from scene data ----

enum class ParamKind { Bool, Trigger };

struct ParamDef {
    std::string name;
    ParamKind kind = ParamKind::Bool;
    bool defaultValue = false;
};

/// A keyframe; up to four components are used, as the property needs.
struct Keyframe {
    float time = 0.0f;
    Vec4 value;
    /// Hold this value until the next key instead of interpolating towards it.
    bool step = false;
};

struct Track {
    /// Path of the animated object relative to the animator's own; "" is the animator's object.
    std::string target;
    /// Property name, for example "position", "euler", "scale", "colour", "alpha", "fill".
    std::string property;
    /// Sorted by time.
    std::vector<Keyframe> keys;
};

/// A named operation called, with its optional argument, when playback crosses `time`.
struct ClipEvent {
    float time = 0.0f;
    std::string operation;
    Argument argument;
};

struct ClipDef {
    float length = 0.0f;
    std::vector<Track> tracks;
    std::vector<ClipEvent> events;
};

enum class ConditionKind { IsTrue, IsFalse, Trigger };

struct Condition {
    uint32_t param = 0;  ///< parameterHash of the parameter's name
    ConditionKind kind = ConditionKind::IsTrue;
};

struct TransitionDef {
    int target = 0;  ///< index into AnimatorDef::states
    /// All must hold; triggers named here are consumed when the transition is taken.
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the state (1 = one clip length, counting loops) from which it may be taken.
    float exitTime = 1.0f;
};

struct StateDef {
    std::string name;
    ClipDef clip;
    bool loop = false;
    std::vector<TransitionDef> transitions;
};

struct AnimatorDef {
    std::vector<ParamDef> params;
    std::vector<StateDef> states;
    /// Checked before the current state's own transitions; never taken towards the current state.
    std::vector<TransitionDef> anyStateTransitions;
    int initialState = 0;
};

/// Describes the first problem found (a state index out of range, unsorted keys, a repeated
/// parameter, ...) naming the state, track or parameter; empty when the definition is usable.
std::string validateAnimator(const AnimatorDef& def);

/// Receives what an update produces.
class AnimatorSink {
public:
    virtual ~AnimatorSink() = default;
    /// Current value of track `trackIndex` of the current state's clip.
    virtual void apply(int trackIndex, const Vec4& value) = 0;
    /// A clip event was crossed.
    virtual void event(const ClipEvent& event) = 0;
};

/// Value of a track at `time`: clamped to the first and last key, linear between keys unless the
/// earlier key is a step. A track without keys gives zero.
Vec4 sampleTrack(const Track& track, float time);

/// One running instance of an animator definition, which must outlive it.
class AnimatorState {
public:
    explicit AnimatorState(const AnimatorDef& def);

    // Unknown hashes are ignored (reads give false), as a scene may name parameters a controller lacks.
    void setBool(uint32_t param, bool value);
    bool getBool(uint32_t param) const;
    /// Stays set until a transition that uses it is taken, or resetTrigger.
    void setTrigger(uint32_t param);
    void resetTrigger(uint32_t param);

    /// Takes at most one transition (whose new state then starts playing), advances the clip by `dt`,
    /// reports the events crossed and then every track's value. Does not allocate.
    void update(float dt, AnimatorSink& sink);

    /// Back to the initial state and the parameters' defaults.
    void reset();

    int currentState() const { return state_; }
    /// Seconds into the current clip (wrapped for looping clips, held at the end otherwise).
    float stateTime() const { return time_; }
    /// Seconds since the current state was entered, counting every loop.
    float stateElapsed() const { return elapsed_; }

private:
    struct Param {
        uint32_t hash;
        bool value;
    };

    Param* findParam(uint32_t hash);
    const Param* findParam(uint32_t hash) const;
    bool canTake(const TransitionDef& t) const;
    void take(const TransitionDef& t);
    void advance(float dt, AnimatorSink& sink);

    const AnimatorDef& def_;
    std::vector<Param> params_;
    int state_ = -1;
    float time_ = 0.0f;
    float elapsed_ = 0.0f;
    bool justEntered_ = true;  // events at time 0 fire on the first update in a state
};

}  // namespace qf
