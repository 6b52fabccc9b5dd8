// Field kinds of the plain types: how each is read from scene data, written to a dump
// and copied.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/kits/quote.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

namespace {

// Adapts one type to the untyped FieldKind interface with two plain function pointers, so the
// lambdas passed in must capture nothing. The void pointers are cast unchecked: a field has to be
// handed to the kind of its own type.
template <class T>
class PlainKind final : public detail::CopyKind<T> {
public:
    using LoadFn = void (*)(T&, const DataValue&, LoadContext&);
    using DumpFn = void (*)(const T&, DataWriter&);
    PlainKind(LoadFn l, DumpFn d) : load_(l), dump_(d) {}
    void load(void* f, const DataValue& v, LoadContext& ctx) const override { load_(*static_cast<T*>(f), v, ctx); }
    void dump(const void* f, DataWriter& out) const override { dump_(*static_cast<const T*>(f), out); }

    static constexpr bool kIsNumber = std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, int>;
    static constexpr bool kIsVector = std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>;
    bool hasNumbers() const override { return kIsNumber || kIsVector; }
    // A single number is reported under an empty name, a vector once for each axis. Other types,
    // colours and rotations among them, report nothing, in line with hasNumbers().
    void forEachNumber(const void* f, const std::function<void(const std::string&, double)>& fn) const override {
        const T& v = *static_cast<const T*>(f);
        if constexpr (kIsNumber) {
            fn("", static_cast<double>(v));
        } else if constexpr (kIsVector) {
            static const char* const axes[] = {"x", "y", "z", "w"};
            // Walks the vector as an array starting at x, so the vector types must hold nothing
            // but their floats, in the order x, y, z, w. For Vec3 the size gives 12 / 4 = 3 steps.
            for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i) fn(axes[i], static_cast<double>((&v.x)[i]));
        }
    }
    // The form is chosen at compile time from T. A double has no branch of its own and comes out
    // as Other, although it does report a number.
    FieldForm form() const override {
        if constexpr (std::is_same_v<T, bool>)
            return FieldForm::Flag;
        else if constexpr (std::is_same_v<T, int>)
            return FieldForm::Whole;
        else if constexpr (std::is_same_v<T, float>)
            return FieldForm::Number;
        else if constexpr (std::is_same_v<T, Vec2>)
            return FieldForm::Vector2;
        else if constexpr (std::is_same_v<T, Vec3>)
            return FieldForm::Vector3;
        else if constexpr (std::is_same_v<T, Vec4>)
            return FieldForm::Vector4;
        else if constexpr (std::is_same_v<T, Quat>)
            return FieldForm::Rotation;
        else if constexpr (std::is_same_v<T, Color>)
            return FieldForm::Colour;
        else if constexpr (std::is_same_v<T, std::string>)
            return FieldForm::Text;
        else if constexpr (std::is_same_v<T, LayerMask>)
            return FieldForm::Layers;
        else
            return FieldForm::Other;
    }
    bool hasLength() const override { return std::is_same_v<T, std::string>; }
    bool isText() const override { return std::is_same_v<T, std::string>; }
    // For text this is the number of bytes, so a character outside ASCII counts more than once.
    // The zero for other types means nothing, which hasLength() tells the caller.
    std::size_t length(const void* f) const override {
        if constexpr (std::is_same_v<T, std::string>)
            return static_cast<const T*>(f)->size();
        else
            return 0;
    }

private:
    LoadFn load_;
    DumpFn dump_;
};

float readFloat(const DataValue& v) {
    const double d = v.asNumber();
    // The check comes before the cast, since converting a double beyond the float range is
    // undefined: 1e39 is refused here. Digits beyond float precision are simply rounded.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw DataError("number out of range for a float");
    return static_cast<float>(d);
}

// Vectors and colours are lists of numbers; a colour may also be "#RRGGBB[AA]".
void readFloats(const DataValue& v, float* out, std::size_t minCount, std::size_t maxCount, const char* what) {
    // The count is settled before anything is written, so out needs room for maxCount floats and
    // no more. Three numbers for a Vec2 give "expected [x, y], got a list of 3 numbers".
    if (!v.isArray() || v.size() < minCount || v.size() > maxCount)
        throw DataError(std::string("expected ") + what + ", got " + v.kindName() +
                        (v.isArray() ? " of " + std::to_string(v.size()) + " numbers" : ""));
    // A list shorter than maxCount leaves the rest of out as the caller set it, which is how a
    // colour keeps its default alpha. If an item is not a number, the ones before it have already
    // been stored.
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = readFloat(v[i]);
}

void writeFloats(const float* f, std::size_t n, DataWriter& out) {
    out.beginArray();
    for (std::size_t i = 0; i < n; ++i) out.value(static_cast<double>(f[i]));
    out.endArray();
}

}  // namespace

template <>
const FieldKind& basicFieldKind<float>() {
    // Built on the first call and kept until the program ends, like the kinds below, so callers
    // may hold on to the reference.
    static const PlainKind<float> k([](float& f, const DataValue& v, LoadContext&) { f = readFloat(v); },
                                    [](const float& f, DataWriter& o) { o.value(static_cast<double>(f)); });
    return k;
}

template <>
const FieldKind& basicFieldKind<double>() {
    static const PlainKind<double> k([](double& f, const DataValue& v, LoadContext&) { f = v.asNumber(); },
                                     [](const double& f, DataWriter& o) { o.value(f); });
    return k;
}

template <>
const FieldKind& basicFieldKind<int>() {
    static const PlainKind<int> k(
        [](int& f, const DataValue& v, LoadContext&) {
            const int64_t i = v.asInteger();
            // Without this check the cast would change the value silently: 3000000000 fits an
            // int64 but not an int. A value such as 3.0 passes, because asInteger() takes it as
            // whole.
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
                throw DataError("whole number out of range for a 32-bit integer");
            f = static_cast<int>(i);
        },
        [](const int& f, DataWriter& o) { o.value(static_cast<int64_t>(f)); });
    return k;
}

template <>
const FieldKind& basicFieldKind<bool>() {
    static const PlainKind<bool> k([](bool& f, const DataValue& v, LoadContext&) { f = v.asBool(); },
                                   [](const bool& f, DataWriter& o) { o.value(f); });
    return k;
}

template <>
const FieldKind& basicFieldKind<std::string>() {
    static const PlainKind<std::string> k([](std::string& f, const DataValue& v, LoadContext&) { f = v.asString(); },
                                          [](const std::string& f, DataWriter& o) { o.value(std::string_view(f)); });
    return k;
}

template <>
const FieldKind& basicFieldKind<Vec2>() {
    static const PlainKind<Vec2> k(
        [](Vec2& f, const DataValue& v, LoadContext&) { readFloats(v, &f.x, 2, 2, "[x, y]"); },
        [](const Vec2& f, DataWriter& o) { writeFloats(&f.x, 2, o); });
    return k;
}

template <>
const FieldKind& basicFieldKind<Vec3>() {
    static const PlainKind<Vec3> k(
        [](Vec3& f, const DataValue& v, LoadContext&) { readFloats(v, &f.x, 3, 3, "[x, y, z]"); },
        [](const Vec3& f, DataWriter& o) { writeFloats(&f.x, 3, o); });
    return k;
}

template <>
const FieldKind& basicFieldKind<Vec4>() {
    static const PlainKind<Vec4> k(
        [](Vec4& f, const DataValue& v, LoadContext&) { readFloats(v, &f.x, 4, 4, "[x, y, z, w]"); },
        [](const Vec4& f, DataWriter& o) { writeFloats(&f.x, 4, o); });
    return k;
}

// Rotations are written as Euler degrees, as a designer thinks of them.
template <>
const FieldKind& basicFieldKind<Quat>() {
    static const PlainKind<Quat> k(
        [](Quat& f, const DataValue& v, LoadContext&) {
            // The angles are read into a local first, so a bad list throws before the rotation is
            // touched.
            Vec3 e;
            readFloats(v, &e.x, 3, 3, "Euler angles [x, y, z] in degrees");
            f = Quat::fromEuler(e);
        },
        [](const Quat& f, DataWriter& o) {
            // Different angles can describe the same rotation, 370 and 10 degrees about one axis
            // for example, so a dump need not repeat the numbers that were loaded.
            const Vec3 e = toEuler(f);
            writeFloats(&e.x, 3, o);
        });
    return k;
}

template <>
const FieldKind& basicFieldKind<Color>() {
    static const PlainKind<Color> k(
        [](Color& f, const DataValue& v, LoadContext&) {
            // Any string is treated as a hex colour and never falls through to the list form. The
            // dump writes four numbers in both cases.
            if (v.isString()) {
                auto c = Color::fromHex(v.asString());
                if (!c) throw DataError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + v.kindName());
                f = *c;
                return;
            }
            // Alpha starts at 1, so [1, 0, 0] is opaque red and only a fourth number changes that.
            float c[4] = {0, 0, 0, 1};
            readFloats(v, c, 3, 4, "a colour [r, g, b] or [r, g, b, a] or \"#RRGGBB\"");
            f = {c[0], c[1], c[2], c[3]};
        },
        [](const Color& f, DataWriter& o) { writeFloats(&f.r, 4, o); });
    return k;
}

template <>
const FieldKind& basicFieldKind<LayerMask>() {
    static const PlainKind<LayerMask> k(
        [](LayerMask& f, const DataValue& v, LoadContext& ctx) {
            // The dump writes the mask as a number, so this branch is what reads a dumped mask
            // back. Bounds are checked before the cast, which would otherwise wrap -1 round to all
            // 32 layers.
            if (v.isInteger()) {
                const int64_t bits = v.asInteger();
                if (bits < 0 || bits > 0xffffffffLL)
                    throw DataError("a layer mask as a number goes from 0 to 4294967295");
                f.bits = static_cast<uint32_t>(bits);
                return;
            }
            if (!v.isArray()) throw DataError("expected a list of layer names, got " + v.kindName());
            f.bits = 0;
            // Each name adds one bit: layers 0 and 3 give 1 | 8 = 9. Naming a layer twice changes
            // nothing, and an empty list leaves the mask at 0. The index has to be below 32 for
            // the shift.
            for (std::size_t i = 0; i < v.size(); ++i) f.bits |= 1u << ctx.layerByName(v[i].asString());
        },
        [](const LayerMask& f, DataWriter& o) { o.value(static_cast<int64_t>(f.bits)); });
    return k;
}

namespace {
// Lets every component through, because the choice by operation is made later, in the callback of
// the actions' load.
bool anyComponent(Component*) { return true; }
}  // namespace

Argument argumentFromData(const DataValue& v) {
    if (v.isBool()) return Argument::ofBoolean(v.asBool());
    if (v.isString()) return Argument::ofText(v.asString());
    // Whole numbers must be tested before numbers in general, as isNumber() is true for both. So 2
    // and 2.0 become integer arguments and 2.5 a number.
    if (v.isInteger()) {
        const int64_t i = v.asInteger();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            throw DataError("whole number out of range for a 32-bit integer");
        return Argument::ofInteger(static_cast<int>(i));
    }
    if (v.isNumber()) return Argument::ofNumber(readFloat(v));
    throw DataError("an argument is a number, true or false, or a text; got " + v.kindName());
}

void dumpArgument(const Argument& a, DataWriter& out) {
    switch (a.kind) {
        case ArgumentKind::None:
            // Null has no way back, since argumentFromData() refuses it; the dump of actions
            // therefore leaves the key out for an argument of kind None.
            return out.null();
        case ArgumentKind::Integer:
            return out.value(static_cast<int64_t>(a.integer));
        case ArgumentKind::Number:
            return out.value(static_cast<double>(a.number));
        case ArgumentKind::Boolean:
            return out.value(a.boolean);
        case ArgumentKind::Text:
            return out.value(std::string_view(a.text));
    }
}

template <>
const FieldKind& basicFieldKind<Actions>() {
    class ActionsKind final : public detail::CopyKind<Actions> {
    public:
        void load(void* f, const DataValue& v, LoadContext& ctx) const override {
            auto& list = *static_cast<Actions*>(f);
            if (!v.isArray())
                throw DataError("expected a list of {\"target\": PATH, \"call\": NAME, \"arg\": VALUE}, got " +
                                v.kindName());
            list.clear();
            // The list gets its full size before the loop because the callbacks below keep
            // references to its slots. Growing it later could move the slots and leave those
            // references dangling.
            list.resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::string at = "[" + std::to_string(i) + "]: ";
                const DataValue a = v[i];
                if (!a.isObject())
                    throw DataError(at + "expected an action {\"target\": PATH, \"call\": NAME}, got " + a.kindName());
                // Unknown keys are refused, so a slip such as "args" is reported instead of the
                // argument being dropped silently. A "comment" is accepted and ignored.
                a.forEachMember([&](std::string_view k, DataValue) {
                    if (k != "target" && k != "call" && k != "arg" && k != "comment")
                        throw DataError(at + "unknown action key " + quoteText(k) + " (expected target, call, arg)");
                });
                auto target = a.member("target");
                auto call = a.member("call");
                if (!target || !call) throw DataError(at + "an action needs \"target\" and \"call\"");
                Action& slot = list[i];
                // Errors from the name and the argument know nothing of the list, so they are
                // thrown again with the position in front, as in "[2]: ".
                try {
                    slot.operation = call->asString();
                    if (auto arg = a.member("arg")) slot.argument = argumentFromData(*arg);
                } catch (const DataError& e) {
                    throw DataError(at + e.what());
                }
                // Only a colon after the last slash marks a component type: "/A/B:Type" is typed,
                // while the colon in "/A:x/B" belongs to an object name.
                const std::string path = target->asString();
                // "/A/B" takes the first component of B that has the operation; "/A/B:Type" that one.
                const bool typed =
                    path.find(':', path.rfind('/') == std::string::npos ? 0 : path.rfind('/')) != std::string::npos;
                // The slot is captured by reference as the place to fill in, but the texts and the
                // flag by copy, because these locals are gone once this pass of the loop ends.
                ctx.resolveComponentLater(path, &anyComponent, "component", [&slot, at, typed, path](Component* c) {
                    // Without a type in the path, the component found is just a starting point. If
                    // it lacks the operation, the first component on the same object that has it
                    // takes its place; a typed path is held to its component and fails in the
                    // check below instead.
                    if (c && !typed && !c->type().operation(slot.operation)) {
                        Component* taker = nullptr;
                        for (const auto& other : c->object().components())
                            if (other->type().operation(slot.operation)) {
                                taker = other.get();
                                break;
                            }
                        if (!taker)
                            throw DataError(at + "no component on " + quoteText(path) + " has an operation " +
                                            quoteText(slot.operation));
                        c = taker;
                    }
                    if (c) {
                        // Done after the component is final, since whether the argument fits
                        // depends on its type's operation. An empty text means that it fits.
                        const std::string problem = operationMismatch(c->type(), slot.operation, slot.argument);
                        if (!problem.empty()) throw DataError(at + problem);
                    }
                    slot.target = Handle<Live>(c);
                });
            }
        }
        void dump(const void* f, DataWriter& out) const override {
            out.beginArray();
            for (const Action& a : *static_cast<const Actions*>(f)) {
                out.beginObject();
                out.key("target");
                // A target that no longer exists is written as null, and the action itself still
                // appears in the dump.
                detail::dumpRef(a.target.get(), out);
                out.key("call");
                out.value(std::string_view(a.operation));
                // Written only when given, so dumps of plain actions read as before.
                if (a.argument.kind != ArgumentKind::None) {
                    out.key("arg");
                    dumpArgument(a.argument, out);
                }
                out.endObject();
            }
            out.endArray();
        }
        void remap(void* f, const Remapper& r) const override {
            // Only the targets are exchanged; operation and argument stay as they are. An action
            // whose target is gone is left alone, so map() is not called with null.
            for (Action& a : *static_cast<Actions*>(f))
                if (Live* t = a.target.get()) a.target = Handle<Live>(r.map(t));
        }
    };
    static const ActionsKind k;
    return k;
}

namespace detail {

// Takes three forms: null clears the field, an object with "template" loads that file at once, and
// a text is a path handed over for later. In the last case the field must stay where it is until
// the callback has run, as it is captured by reference.
void loadObjectRef(Handle<SceneObject>& field, const DataValue& v, LoadContext& ctx) {
    if (v.isNull()) return field.reset();
    if (v.isObject()) {
        auto t = v.member("template");
        if (!t) throw DataError("expected an object path or {\"template\": FILE}");
        field = ctx.loadTemplate(t->asString());
        return;
    }
    ctx.resolveObjectLater(v.asString(), [&field](SceneObject* o) { field = o; });
}

// A null target gives false, because dynamic_cast turns null into null.
bool isSceneObject(Live* target) { return dynamic_cast<SceneObject*>(target) != nullptr; }

void dumpRef(const Live* target, DataWriter& out) {
    if (!target) return out.null();
    // Put together in the writer's buffer: the inspector shows references every frame.
    std::string& text = out.scratch();
    // The buffer still holds the last text written through it, and both branches below append.
    text.clear();
    if (auto* o = dynamic_cast<const SceneObject*>(target); o && o->isTemplate()) {
        text += "template:";
        // A template without a file name is shown by its object name instead.
        text += o->templateFile().empty() ? o->name() : o->templateFile();
    } else {
        appendReferencePath(target, text);
    }
    out.value(text);
}

}  // namespace detail

}  // namespace qf
