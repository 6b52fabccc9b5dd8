/*
 * Plays one state's clip at a time and turns frame time into clip events and sampled track values.
 * An update first looks for a transition that may be taken, then moves the clip time while firing
 * the events it crosses, and last hands the current clip's track values to the sink. Parameter
 * setters merely store flags, which the next update reads. The definition is read by reference
 * throughout, and a separate check reports the first problem in it as text.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "platform/kits/quote.hpp"

namespace qf {

namespace {

// A very short looping clip under a long frame would otherwise report thousands of loops at once.
constexpr int kMaxLoopsPerUpdate = 8;

// Clip time adds up frame times in floats: sixty steps of 1/60 s end just short of 1 s. Times
// this close to a mark count as having reached it, so an event or clip end at a whole second
// lands on the frame a designer expects rather than one later.
constexpr float kTimeTolerance = 1e-4f;

// The window is open at `from` and closed at `to`, so an event on the border of two updates fires
// in the earlier one. `includeFrom` closes the start for a clip or loop that begins at 0.
void fireEvents(const ClipDef& clip, float from, float to, bool includeFrom, AnimatorSink& sink) {
    for (const ClipEvent& e : clip.events) {
        // Both bounds shift by the tolerance, so consecutive windows still meet exactly.
        bool afterFrom = includeFrom ? e.time >= from : e.time > from + kTimeTolerance;
        if (afterFrom && e.time <= to + kTimeTolerance) sink.event(e);
    }
}

std::string checkTransitions(const AnimatorDef& def, const std::vector<TransitionDef>& list, const std::string& owner) {
    const int stateCount = static_cast<int>(def.states.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const TransitionDef& t = list[i];
        std::string where = owner + " transition " + std::to_string(i);
        if (t.target < 0 || t.target >= stateCount)
            return where + ": target state " + std::to_string(t.target) + " does not exist (there are " +
                   std::to_string(stateCount) + ")";
        // Written as a negated "at least 0" so that NaN, which fails the comparison, is rejected
        // too.
        if (t.hasExitTime && !(t.exitTime >= 0.0f && std::isfinite(t.exitTime)))
            return where + ": exit time must be a number of at least 0";
        for (const Condition& c : t.conditions) {
            bool declared = std::any_of(def.params.begin(), def.params.end(),
                                        [&](const ParamDef& p) { return parameterHash(p.name) == c.param; });
            if (!declared)
                return where + ": condition uses a parameter that is not declared (hash " + std::to_string(c.param) +
                       ")";
        }
    }
    return {};
}

}  // namespace

std::string validateAnimator(const AnimatorDef& def) {
    if (def.states.empty()) return "animator has no states";
    if (def.initialState < 0 || def.initialState >= static_cast<int>(def.states.size()))
        return "initial state " + std::to_string(def.initialState) + " does not exist";

    for (size_t i = 0; i < def.params.size(); ++i) {
        // Equal hashes cover repeated names as well. Lookup stops at the first match, so a second
        // parameter with that hash could not be reached.
        for (size_t j = 0; j < i; ++j) {
            if (parameterHash(def.params[i].name) == parameterHash(def.params[j].name))
                return "parameter " + quoteText(def.params[i].name) + " has the same hash as " +
                       quoteText(def.params[j].name);
        }
    }

    for (const StateDef& s : def.states) {
        std::string where = "state " + quoteText(s.name);
        const ClipDef& c = s.clip;
        if (!(c.length >= 0.0f && std::isfinite(c.length)))
            return where + ": clip length must be a number of at least 0";
        for (const Track& t : c.tracks) {
            // Equal times pass: two keys at one time make a jump. sampleTrack's binary search
            // needs this order.
            for (size_t k = 1; k < t.keys.size(); ++k) {
                if (t.keys[k].time < t.keys[k - 1].time)
                    return where + ": keys of track '" + t.target + "." + t.property + "' are not sorted by time";
            }
        }
        for (size_t k = 0; k < c.events.size(); ++k) {
            const ClipEvent& e = c.events[k];
            if (e.time < 0.0f || e.time > c.length)
                return where + ": event " + quoteText(e.operation) + " lies outside the clip";
            if (k > 0 && e.time < c.events[k - 1].time) return where + ": events are not sorted by time";
        }
        if (std::string err = checkTransitions(def, s.transitions, where); !err.empty()) return err;
    }
    return checkTransitions(def, def.anyStateTransitions, "any-state");
}

Vec4 sampleTrack(const Track& track, float time) {
    const std::vector<Keyframe>& keys = track.keys;
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two clamps above leave `time` strictly between the first and last key, so `next` is
    // neither the first key nor the end, and `next - 1` exists. Keys at 0 and 2 sampled at 0.5
    // give a fraction of 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (a.step || b.time <= a.time) return a.value;
    return lerpUnclamped(a.value, b.value, (time - a.time) / (b.time - a.time));
}

AnimatorState::AnimatorState(const AnimatorDef& def) : def_(def) {
    params_.reserve(def.params.size());
    for (const ParamDef& p : def.params) params_.push_back({parameterHash(p.name), p.defaultValue});
    reset();
}

void AnimatorState::reset() {
    // Pairs by index: the constructor fills params_ in the definition's order.
    for (size_t i = 0; i < params_.size(); ++i) params_[i].value = def_.params[i].defaultValue;
    const int count = static_cast<int>(def_.states.size());
    // With no states the index is -1, on which update returns at once.
    state_ = count == 0 ? -1 : std::clamp(def_.initialState, 0, count - 1);
    time_ = 0.0f;
    elapsed_ = 0.0f;
    justEntered_ = true;
}

AnimatorState::Param* AnimatorState::findParam(uint32_t hash) {
    for (Param& p : params_) {
        if (p.hash == hash) return &p;
    }
    return nullptr;
}

const AnimatorState::Param* AnimatorState::findParam(uint32_t hash) const {
    return const_cast<AnimatorState*>(this)->findParam(hash);
}

void AnimatorState::setBool(uint32_t param, bool value) {
    if (Param* p = findParam(param)) p->value = value;
}

bool AnimatorState::getBool(uint32_t param) const {
    const Param* p = findParam(param);
    return p && p->value;
}

void AnimatorState::setTrigger(uint32_t param) { setBool(param, true); }

void AnimatorState::resetTrigger(uint32_t param) { setBool(param, false); }

// A condition on an undeclared parameter fails, even an IsFalse one. Without conditions or an exit
// time the transition holds immediately.
bool AnimatorState::canTake(const TransitionDef& t) const {
    if (t.target < 0 || t.target >= static_cast<int>(def_.states.size())) return false;
    for (const Condition& c : t.conditions) {
        const Param* p = findParam(c.param);
        if (!p) return false;
        bool holds = c.kind == ConditionKind::IsFalse ? !p->value : p->value;
        if (!holds) return false;
    }
    if (t.hasExitTime) {
        // Uses elapsed_, not the wrapped clip time, so exit time 2.5 on a looping 2 s clip is
        // reached after 5 s. A clip of length 0 counts as 1, so exit times up to 1 pass at once
        // and later ones never do.
        float length = def_.states[static_cast<size_t>(state_)].clip.length;
        float normalized = length > 0.0f ? (elapsed_ + kTimeTolerance) / length : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    return true;
}

void AnimatorState::take(const TransitionDef& t) {
    for (const Condition& c : t.conditions) {
        // canTake must have accepted `t` first: it has found each of these parameters, so the
        // lookup is not null here. Bools keep their value.
        if (c.kind == ConditionKind::Trigger) findParam(c.param)->value = false;
    }
    state_ = t.target;
    time_ = 0.0f;
    elapsed_ = 0.0f;
    justEntered_ = true;
}

void AnimatorState::update(float dt, AnimatorSink& sink) {
    if (state_ < 0) return;

    // Transitions see the parameters as they were set since the last update; the state they lead to
    // plays this update's time, so a trigger set now shows its effect in the same frame.
    bool taken = false;
    for (const TransitionDef& t : def_.anyStateTransitions) {
        if (t.target != state_ && canTake(t)) {
            take(t);
            taken = true;
            break;
        }
    }
    if (!taken) {
        // Unlike the any-state list, a state's own transition may lead back to itself, which
        // restarts the clip.
        for (const TransitionDef& t : def_.states[static_cast<size_t>(state_)].transitions) {
            if (canTake(t)) {
                take(t);
                break;
            }
        }
    }

    // A negative step counts as 0, which still fires the events at time 0 of a state just entered.
    advance(std::max(dt, 0.0f), sink);

    // Looked up after advance, so values come from the new state and time.
    const ClipDef& clip = def_.states[static_cast<size_t>(state_)].clip;
    for (size_t i = 0; i < clip.tracks.size(); ++i) sink.apply(static_cast<int>(i), sampleTrack(clip.tracks[i], time_));
}

void AnimatorState::advance(float dt, AnimatorSink& sink) {
    const StateDef& state = def_.states[static_cast<size_t>(state_)];
    const ClipDef& clip = state.clip;
    const float length = clip.length;
    float start = time_;
    bool includeStart = justEntered_;
    justEntered_ = false;
    elapsed_ += dt;

    // A clip without length fires its events once on entry, and elapsed_ still grows.
    if (!(length > 0.0f)) {
        if (includeStart) fireEvents(clip, 0.0f, 0.0f, true, sink);
        time_ = 0.0f;
        return;
    }

    // A clip that does not loop holds its last pose; its end events fire once, when the end is reached.
    if (!state.loop) {
        // Snaps to the exact length, so later updates start there and find no event beyond it to
        // fire again.
        float end = start + dt >= length - kTimeTolerance ? length : start + dt;
        fireEvents(clip, start, end, includeStart, sink);
        time_ = end;
        return;
    }

    // One pass per loop touched: length 1, start 0.9 and dt 0.3 fire 0.9 to 1, then 0 to 0.2, and
    // end at 0.2.
    float remaining = dt;
    for (int loops = 0;; ++loops) {
        float end = start + remaining;
        if (end < length - kTimeTolerance) {
            fireEvents(clip, start, end, includeStart, sink);
            time_ = end;
            return;
        }
        fireEvents(clip, start, length, includeStart, sink);
        // Within the tolerance `end` may fall just short of `length`; the clamp keeps the
        // remainder from going negative.
        remaining = std::max(end - length, 0.0f);
        start = 0.0f;
        includeStart = true;  // the next loop begins: its events at time 0 are due
        // Checked after a pass, so nine passes fire at most. Length 0.1 with dt 1.25 from 0 leaves
        // 0.35, which wraps to 0.05 without firing events for that rest.
        if (loops == kMaxLoopsPerUpdate) {
            time_ = std::fmod(remaining, length);
            return;
        }
    }
}

}  // namespace qf
