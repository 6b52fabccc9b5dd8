// Reading and writing animator definitions in scene data, by state and parameter names.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_component.hpp"
#include "platform/kits/quote.hpp"

namespace qf {

namespace {

// Gives the number of values a key may carry for one property name. The key reader checks counts
// against it and the writer takes its count from it, so a new property needs a row in the table
// below.
struct PropertyShape {
    const char* name;
    std::size_t minValues;
    // At most 4, because a key's values are stored in the four floats of a Vec4. A limit of 4 also
    // makes the key reader start the fourth float at 1, so another four-value property would get
    // that default too.
    std::size_t maxValues;
};
// How many values a key of each property carries.
constexpr PropertyShape kProperties[] = {
    {"position", 3, 3}, {"euler", 3, 3}, {"scale", 3, 3},  {"colour", 3, 4},
    {"alpha", 1, 1},    {"fill", 1, 1},  {"active", 1, 1},
};

// The result points into the static table, so it stays valid. Null means the name has no row,
// which the reader rejects and the writer tolerates.
const PropertyShape* findProperty(std::string_view name) {
    for (const PropertyShape& p : kProperties)
        if (name == p.name) return &p;
    return nullptr;
}

// Reads one definition, keeping a stack of places so that every problem names where it is.
class DefReader {
public:
    // The order matters: parameters, then state names, then state bodies, anyState and initial,
    // because conditions search the parameters and transitions turn state names into indices. A
    // reader is good for one call, since stateNames_ is not emptied and a second definition would
    // be checked against the first one's names.
    AnimatorDef read(const DataValue& v) {
        AnimatorDef def;
        onlyKeys(v, {"params", "states", "anyState", "initial", "comment"}, "an animator definition");
        if (auto ps = v.member("params")) {
            Place p(*this, "params");
            forEach(*ps, [&](const DataValue& e) { def.params.push_back(param(e)); });
        }
        // condition() looks names up through this pointer, so it must be set before the first
        // transition is read. It points into the local def and has no use once read() returns.
        params_ = &def.params;

        auto ss = v.member("states");
        if (!ss) fail("an animator definition needs \"states\"");
        {
            // Names first, so that transitions may lead to states written after them.
            Place p(*this, "states");
            forEach(*ss, [&](const DataValue& e) {
                auto n = e.isObject() ? e.member("name") : std::nullopt;
                if (!n) fail("a state needs a \"name\"");
                std::string name = text(*n, "name");
                if (std::find(stateNames_.begin(), stateNames_.end(), name) != stateNames_.end())
                    fail("two states are named " + quoteText(name));
                stateNames_.push_back(std::move(name));
            });
            // The first pass stored one name per entry or threw, so counting along in the same
            // order gives each body its own name, and a position in stateNames_ equals the index
            // in def.states.
            std::size_t i = 0;
            forEach(*ss, [&](const DataValue& e) {
                Place q(*this, quoteText(stateNames_[i++]));
                def.states.push_back(state(e));
            });
        }
        if (auto any = v.member("anyState")) {
            Place p(*this, "anyState");
            forEach(*any, [&](const DataValue& e) { def.anyStateTransitions.push_back(transition(e)); });
        }
        if (auto init = v.member("initial")) {
            Place p(*this, "initial");
            def.initialState = stateIndex(text(*init, nullptr));
        }
        // No Place is alive here, so this message gets no location prefix and the text from
        // validateAnimator has to stand on its own.
        if (std::string problem = validateAnimator(def); !problem.empty()) fail(problem);
        return def;
    }

private:
    // Keeps one segment on places_ while it is in scope, also when an exception unwinds. It has to
    // be a named local: a temporary would pop its segment at the end of the statement.
    struct Place {
        DefReader& r;
        Place(DefReader& reader, std::string segment) : r(reader) { r.places_.push_back(std::move(segment)); }
        ~Place() { r.places_.pop_back(); }
    };

    // Joins the segments into a prefix and throws. An index attaches directly, a segment opening
    // with a single quote follows a space, and others follow an arrow: "params", "[0]", "kind"
    // become "params[0] > kind", then a colon and the problem.
    [[noreturn]] void fail(const std::string& problem) const {
        std::string where;
        for (const std::string& p : places_) {
            if (!where.empty() && p[0] != '[') where += p[0] == '\'' ? " " : " > ";
            where += p;
        }
        throw DataError(where.empty() ? problem : where + ": " + problem);
    }

    // Wraps a DataValue read so that its error gets the place too.
    template <class Fn>
    auto reading(const char* key, Fn&& fn) {
        // Declared outside the try so that the segment is still on the stack when the handler
        // calls fail(). A null key adds none, for callers whose place is already on the stack.
        std::optional<Place> p;
        if (key) p.emplace(*this, key);
        try {
            // fn must throw plain DataErrors and not call fail() itself, or the message would be
            // caught here and given the prefix a second time.
            return fn();
        } catch (const DataError& e) {
            fail(e.what());
        }
    }
    std::string text(const DataValue& v, const char* key) {
        return reading(key, [&] { return v.asString(); });
    }
    bool flag(const DataValue& v, const char* key) {
        return reading(key, [&] { return v.asBool(); });
    }
    float number(const DataValue& v, const char* key) {
        return reading(key, [&] {
            const double d = v.asNumber();
            // Checked as a double before narrowing, since converting a value beyond float's range
            // is undefined. isfinite() also turns away NaN, which the magnitude comparison alone
            // would let through.
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                throw DataError("number out of range for a float");
            return static_cast<float>(d);
        });
    }

    // Fails on a misspelt key instead of ignoring it, and makes sure v is an object before the
    // caller reads its members. "comment" is accepted but left out of the list in the message.
    void onlyKeys(const DataValue& v, std::initializer_list<std::string_view> known, const char* what) {
        if (!v.isObject()) fail(std::string("expected ") + what + " (an object), got " + v.kindName());
        v.forEachMember([&](std::string_view k, DataValue) {
            if (std::find(known.begin(), known.end(), k) != known.end()) return;
            std::string names;
            for (std::string_view n : known)
                if (n != "comment") names += (names.empty() ? "" : ", ") + std::string(n);
            fail("unknown key " + quoteText(k) + " in " + what + " (known: " + names + ")");
        });
    }

    // Adds the index as a segment around each call, so fn only has to add what lies below the
    // element. An empty list calls nothing.
    template <class Fn>
    void forEach(const DataValue& list, Fn&& fn) {
        if (!list.isArray()) fail("expected a list, got " + list.kindName());
        for (std::size_t i = 0; i < list.size(); ++i) {
            Place p(*this, "[" + std::to_string(i) + "]");
            fn(list[i]);
        }
    }

    ParamDef param(const DataValue& v) {
        onlyKeys(v, {"name", "kind", "default", "comment"}, "a parameter");
        ParamDef p;
        auto n = v.member("name");
        if (!n) fail("a parameter needs a \"name\"");
        p.name = text(*n, "name");
        if (auto k = v.member("kind")) {
            const std::string kind = text(*k, "kind");
            if (kind == "trigger")
                p.kind = ParamKind::Trigger;
            else if (kind == "bool")
                p.kind = ParamKind::Bool;
            else
                fail("parameter kind " + quoteText(kind) + " is not \"bool\" or \"trigger\"");
        }
        if (auto d = v.member("default")) p.defaultValue = flag(*d, "default");
        return p;
    }

    // Usable only after read() has collected the names. Because the whole list is known by then, a
    // state may lead to itself or to a later one.
    int stateIndex(const std::string& name) {
        auto it = std::find(stateNames_.begin(), stateNames_.end(), name);
        if (it == stateNames_.end()) fail("no state named " + quoteText(name));
        return static_cast<int>(it - stateNames_.begin());
    }

    StateDef state(const DataValue& v) {
        onlyKeys(v, {"name", "loop", "clip", "transitions", "comment"}, "a state");
        StateDef s;
        // Dereferenced without a test because read() has already failed for an entry without a
        // name.
        s.name = text(*v.member("name"), "name");
        if (auto l = v.member("loop")) s.loop = flag(*l, "loop");
        if (auto c = v.member("clip")) {
            Place p(*this, "clip");
            s.clip = clip(*c);
        }
        if (auto ts = v.member("transitions")) {
            Place p(*this, "transitions");
            forEach(*ts, [&](const DataValue& e) { s.transitions.push_back(transition(e)); });
        }
        return s;
    }

    ClipDef clip(const DataValue& v) {
        onlyKeys(v, {"length", "tracks", "events", "comment"}, "a clip");
        ClipDef c;
        float last = 0;
        if (auto ts = v.member("tracks")) {
            Place p(*this, "tracks");
            forEach(*ts, [&](const DataValue& e) {
                c.tracks.push_back(track(e));
                // Looks only at the key written last, so it counts on keys being listed in time
                // order.
                if (!c.tracks.back().keys.empty()) last = std::max(last, c.tracks.back().keys.back().time);
            });
        }
        if (auto es = v.member("events")) {
            Place p(*this, "events");
            forEach(*es, [&](const DataValue& e) {
                onlyKeys(e, {"time", "call", "arg", "comment"}, "an event");
                auto t = e.member("time");
                auto call = e.member("call");
                if (!t || !call) fail("an event needs \"time\" and \"call\"");
                c.events.push_back({number(*t, "time"), text(*call, "call"), {}});
                if (auto arg = e.member("arg")) {
                    Place q(*this, "arg");
                    try {
                        c.events.back().argument = argumentFromData(*arg);
                    } catch (const DataError& err) {
                        fail(err.what());
                    }
                }
                last = std::max(last, c.events.back().time);
            });
        }
        // With keys ending at 0.8 and an event at 1.2 the length becomes 1.2; a clip with neither
        // gets 0. A written length replaces this even when it is shorter.
        c.length = last;
        if (auto l = v.member("length")) c.length = number(*l, "length");
        return c;
    }

    Track track(const DataValue& v) {
        onlyKeys(v, {"target", "property", "keys", "comment"}, "a track");
        Track t;
        if (auto tg = v.member("target")) t.target = text(*tg, "target");
        auto prop = v.member("property");
        if (!prop) fail("a track needs a \"property\"");
        t.property = text(*prop, "property");
        const PropertyShape* shape = findProperty(t.property);
        if (!shape) {
            std::string names;
            for (const PropertyShape& p : kProperties) names += (names.empty() ? "" : ", ") + std::string(p.name);
            fail("unknown property " + quoteText(t.property) + " (animated properties: " + names + ")");
        }
        auto keys = v.member("keys");
        if (!keys) fail("a track needs \"keys\"");
        Place p(*this, "keys");
        forEach(*keys, [&](const DataValue& e) { t.keys.push_back(key(e, *shape)); });
        return t;
    }

    // Takes the short form [time, values...] or the object form, the only one that can set step.
    // Both pass through the same count check: for a position, [0.5, 1, 2, 3] gives time 0.5 and
    // three values, while [0.5] fails with 0 values.
    Keyframe key(const DataValue& v, const PropertyShape& shape) {
        Keyframe k;
        // A colour written with three values is opaque.
        if (shape.maxValues == 4) k.value.w = 1;
        // Values are written as an array starting at x, which relies on Vec4 holding x, y, z and w
        // as adjacent floats. The count check runs before the first write and keeps it within
        // those four.
        float* out = &k.value.x;
        const auto values = [&](std::size_t count, auto&& at) {
            if (count < shape.minValues || count > shape.maxValues)
                fail("a " + std::string(shape.name) + " key needs " + std::to_string(shape.minValues) +
                     (shape.maxValues > shape.minValues ? " or " + std::to_string(shape.maxValues) : std::string()) +
                     (shape.maxValues == 1 ? " value" : " values") + ", got " + std::to_string(count));
            for (std::size_t i = 0; i < count; ++i) out[i] = at(i);
        };
        if (v.isArray()) {
            if (v.size() < 1) fail("a key is [time, values...]");
            k.time = number(v[0], "time");
            values(v.size() - 1, [&](std::size_t i) { return number(v[i + 1], nullptr); });
            return k;
        }
        onlyKeys(v, {"time", "value", "step", "comment"}, "a key ([time, values...] or an object)");
        auto t = v.member("time");
        auto value = v.member("value");
        if (!t || !value) fail("a key needs \"time\" and \"value\"");
        k.time = number(*t, "time");
        if (auto s = v.member("step")) k.step = flag(*s, "step");
        Place p(*this, "value");
        // A bare number counts as one value, so it suits alpha, fill and active but fails for a
        // property that needs three.
        if (value->isArray())
            values(value->size(), [&](std::size_t i) { return number((*value)[i], nullptr); });
        else
            values(1, [&](std::size_t) { return number(*value, nullptr); });
        return k;
    }

    // Without "when" the condition list stays empty. hasExitTime records that the key was present,
    // so a written exit time of 0 differs from none.
    TransitionDef transition(const DataValue& v) {
        onlyKeys(v, {"to", "when", "exitTime", "comment"}, "a transition");
        TransitionDef t;
        auto to = v.member("to");
        if (!to) fail("a transition needs \"to\"");
        {
            Place p(*this, "to");
            t.target = stateIndex(text(*to, nullptr));
        }
        if (auto e = v.member("exitTime")) {
            t.hasExitTime = true;
            t.exitTime = number(*e, "exitTime");
        }
        if (auto w = v.member("when")) {
            Place p(*this, "when");
            forEach(*w, [&](const DataValue& e) { t.conditions.push_back(condition(e)); });
        }
        return t;
    }

    // Searches the declared parameters to learn the kind, then keeps only the hash of the name. An
    // undeclared name therefore fails here, at load.
    Condition condition(const DataValue& v) {
        onlyKeys(v, {"param", "is", "comment"}, "a condition");
        auto pv = v.member("param");
        if (!pv) fail("a condition needs \"param\"");
        const std::string name = text(*pv, "param");
        auto it = std::find_if(params_->begin(), params_->end(), [&](const ParamDef& p) { return p.name == name; });
        if (it == params_->end()) fail("no parameter named " + quoteText(name) + " (declare it under \"params\")");
        Condition c;
        c.param = parameterHash(name);
        const bool trigger = it->kind == ParamKind::Trigger;
        c.kind = trigger ? ConditionKind::Trigger : ConditionKind::IsTrue;
        auto is = v.member("is");
        if (!is) return c;
        Place p(*this, "is");
        // "is" has to match the declared kind: a bool takes true or false, a trigger only the text
        // "trigger". Writing true for a trigger fails.
        if (is->isBool() && !trigger) {
            c.kind = is->asBool() ? ConditionKind::IsTrue : ConditionKind::IsFalse;
        } else if (is->isString() && is->asString() == "trigger" && trigger) {
            c.kind = ConditionKind::Trigger;
        } else {
            fail(trigger ? quoteText(name) + " is a trigger: its condition is \"trigger\""
                         : quoteText(name) + " is a bool: its condition is true or false");
        }
        return c;
    }

    std::vector<std::string> places_;
    std::vector<std::string> stateNames_;
    const std::vector<ParamDef>* params_ = nullptr;
};

// ---- writing, in the same shape as it is read ----

void writeTransition(const AnimatorDef& def, const TransitionDef& t, DataWriter& out) {
    out.beginObject();
    out.key("to");
    // A definition built in code may be unchecked: keep its index rather than fail the dump.
    if (t.target >= 0 && t.target < static_cast<int>(def.states.size()))
        out.value(std::string_view(def.states[static_cast<std::size_t>(t.target)].name));
    else
        out.value(t.target);
    // Left out rather than written as 0, because the reader takes the presence of the key to mean
    // there is an exit time.
    if (t.hasExitTime) {
        out.key("exitTime");
        out.value(t.exitTime);
    }
    out.key("when");
    out.beginArray();
    for (const Condition& c : t.conditions) {
        out.beginObject();
        out.key("param");
        // A condition keeps only a hash, so its name is found by hashing each declared parameter.
        // Without a match the hash itself is written, widened to 64 bits so that large values stay
        // positive; the reader resolves declared names only.
        auto p = std::find_if(def.params.begin(), def.params.end(),
                              [&](const ParamDef& d) { return parameterHash(d.name) == c.param; });
        if (p != def.params.end())
            out.value(std::string_view(p->name));
        else
            out.value(static_cast<int64_t>(c.param));
        out.key("is");
        if (c.kind == ConditionKind::Trigger)
            out.value("trigger");
        else
            out.value(c.kind == ConditionKind::IsTrue);
        out.endObject();
    }
    out.endArray();
    out.endObject();
}

void writeTrack(const Track& t, DataWriter& out) {
    const PropertyShape* shape = findProperty(t.property);
    // Writes the largest count the property allows, so a colour read from three values comes back
    // with four, the last being 1. A property without a row gets all four floats.
    const std::size_t count = shape ? shape->maxValues : 4;
    out.beginObject();
    out.key("target");
    out.value(std::string_view(t.target));
    out.key("property");
    out.value(std::string_view(t.property));
    out.key("keys");
    out.beginArray();
    for (const Keyframe& k : t.keys) {
        const float* v = &k.value.x;
        // A step key needs the object form, as the array form has no place for the flag. An alpha
        // of 1 at time 0.5 is written as [0.5, 1] when plain; as a step key its time has its own
        // entry and the array is just [1].
        if (k.step) {
            out.beginObject();
            out.key("time");
            out.value(k.time);
            out.key("step");
            out.value(true);
            out.key("value");
        }
        out.beginArray();
        if (!k.step) out.value(k.time);
        for (std::size_t i = 0; i < count; ++i) out.value(v[i]);
        out.endArray();
        if (k.step) out.endObject();
    }
    out.endArray();
    out.endObject();
}

// Clip lengths, empty lists and default flags are written out, so reading the result back does not
// lean on the reader's defaults for them. "comment" entries are lost, since the reader does not
// store them.
void writeDef(const AnimatorDef& def, DataWriter& out) {
    out.beginObject();
    out.key("params");
    out.beginArray();
    for (const ParamDef& p : def.params) {
        out.beginObject();
        out.key("name");
        out.value(std::string_view(p.name));
        out.key("kind");
        out.value(p.kind == ParamKind::Trigger ? "trigger" : "bool");
        out.key("default");
        out.value(p.defaultValue);
        out.endObject();
    }
    out.endArray();
    out.key("states");
    out.beginArray();
    for (const StateDef& s : def.states) {
        out.beginObject();
        out.key("name");
        out.value(std::string_view(s.name));
        out.key("loop");
        out.value(s.loop);
        out.key("clip");
        out.beginObject();
        out.key("length");
        out.value(s.clip.length);
        out.key("tracks");
        out.beginArray();
        for (const Track& t : s.clip.tracks) writeTrack(t, out);
        out.endArray();
        out.key("events");
        out.beginArray();
        for (const ClipEvent& e : s.clip.events) {
            out.beginObject();
            out.key("time");
            out.value(e.time);
            out.key("call");
            out.value(std::string_view(e.operation));
            if (e.argument.kind != ArgumentKind::None) {
                out.key("arg");
                dumpArgument(e.argument, out);
            }
            out.endObject();
        }
        out.endArray();
        out.endObject();
        out.key("transitions");
        out.beginArray();
        for (const TransitionDef& t : s.transitions) writeTransition(def, t, out);
        out.endArray();
        out.endObject();
    }
    out.endArray();
    out.key("anyState");
    out.beginArray();
    for (const TransitionDef& t : def.anyStateTransitions) writeTransition(def, t, out);
    out.endArray();
    out.key("initial");
    // An out-of-range index is written as a number, as for transition targets, so the dump still
    // completes.
    if (def.initialState >= 0 && def.initialState < static_cast<int>(def.states.size()))
        out.value(std::string_view(def.states[static_cast<std::size_t>(def.initialState)].name));
    else
        out.value(def.initialState);
    out.endObject();
}

}  // namespace

template <>
const FieldKind& basicFieldKind<AnimatorDef>() {
    class DefKind final : public detail::CopyKind<AnimatorDef> {
    public:
        // read() finishes before the assignment, so a definition that fails to load leaves the
        // field's old value in place. A new reader for each call keeps state names from carrying
        // over.
        void load(void* field, const DataValue& v, LoadContext&) const override {
            *static_cast<AnimatorDef*>(field) = DefReader().read(v);
        }
        void dump(const void* field, DataWriter& out) const override {
            writeDef(*static_cast<const AnimatorDef*>(field), out);
        }
    };
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const DefKind kind;
    return kind;
}

}  // namespace qf
