#pragma once
// The one declaration per component or asset type: its name, how to make it, its fields
// (scene-set ones, which are loaded, copied and dumped, and run-time state, dumped only)
// and its named operations (what buttons, contacts and animation clips may invoke).
//
//   class Spinner : public Component {
//   public:
//       float speed = 90;
//       static void describe(Fields<Spinner>& f) {
//           f.set("speed", &Spinner::speed).positive();   // what data may set it to
//           f.state("angle", &Spinner::angle_);
//           f.state("turning", &Spinner::isTurning);   // a const getter, read for dumps
//           f.operation("Reverse", &Spinner::Reverse);
//           f.operation("SetSpeed", &Spinner::SetSpeed);  // void SetSpeed(float)
//           f.operation("SpinFor", &Spinner::SpinFor);    // Routine SpinFor(int): started on the spinner
//       }
//   };
//
// An operation takes nothing or one int, float, bool or std::string_view.
//   registerType<Spinner>("Spinner");
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/kits/quote.hpp"
#include "platform/math/color.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/argument.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/type_tag.hpp"

namespace qf {

class SceneObject;
class Asset;
struct TypeInfo;

// A set of physics layers, one bit per layer 0..31. Written in data as a list of layer names.
struct LayerMask {
    uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask all() { return {0xffffffffu}; }
    friend bool operator==(LayerMask, LayerMask) = default;
};

// A control invoking a component's operation by name, bound in scene data.
struct Action {
    Handle<Live> target;  // a component
    std::string operation;
    Argument argument;  // checked against the operation's parameter when loaded
};
using Actions = std::vector<Action>;
// Runs each bound operation in order; a target that died is skipped. Allocates nothing.
void invokeActions(const Actions& actions);
// Invokes a named operation of a component; false when the type has none of that name
// or its parameter does not take the argument.
bool invokeOperation(Component& target, std::string_view operation, const Argument& argument = {});

// An argument written in scene data: a number, true or false, or a text.
Argument argumentFromData(const DataValue& value);
void dumpArgument(const Argument& argument, DataWriter& out);
// Why the type's operation of that name cannot be given the argument ("" when it can).
std::string operationMismatch(const TypeInfo& type, std::string_view operation, const Argument& argument);

// Where loading a field needs the rest of the file: references, assets, layers.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Resolves a path once every object of the file exists; the callback gets nullptr
    // only when the reference was null in the data.
    virtual void resolveObjectLater(std::string_view path, std::function<void(SceneObject*)> fixup) = 0;
    // A component on the object at the path: "/A/B" (first accepted one) or "/A/B:Type".
    virtual void resolveComponentLater(std::string_view path, bool (*accepts)(Component*),
                                       std::string_view expectedType, std::function<void(Component*)> fixup) = 0;
    virtual SceneObject* loadTemplate(std::string_view file) = 0;
    virtual Asset* loadAsset(std::string_view file, bool (*accepts)(Asset*), std::string_view expectedType) = 0;
    virtual int layerByName(std::string_view name) = 0;  // throws DataError for an unknown layer
    // Throws DataError when a file named by data is not inside the data folder. Contexts
    // without a data folder accept every name: opening the file checks it again.
    virtual void checkDataFile(std::string_view) {}
};

// What a copy maps: originals to copies inside the copied hierarchy.
class Remapper {
public:
    virtual ~Remapper() = default;
    virtual Live* map(Live* original) const = 0;  // the copy, or the original when outside
};

// Path of an object or component for dumps; "template:FILE" and "asset:FILE" outside scenes.
std::string referencePath(const Live* target);
void appendReferencePath(const Live* target, std::string& out);

// The widget a field's kind asks for in a tool. Numbers, vectors and colours are floats (a
// vector of N floats, a colour of four), whole numbers ints; a rotation is edited as Euler degrees.
enum class FieldForm : uint8_t {
    Other,
    Flag,
    Whole,
    Number,
    Vector2,
    Vector3,
    Vector4,
    Rotation,
    Colour,
    Text,
    Choice,
    Layers,
    ObjectRef,
    ComponentRef,
    AssetRef,
};

class FieldKind {
public:
    virtual ~FieldKind() = default;
    virtual FieldForm form() const { return FieldForm::Other; }
    // A choice's members, in order, and the one the field holds (-1: none of them).
    virtual std::size_t choiceCount() const { return 0; }
    virtual const char* choiceName(std::size_t) const { return ""; }
    virtual int choiceOf(const void*) const { return -1; }
    // Whether a reference of this kind may point at the component or asset (a scene object
    // reference takes any object).
    virtual bool accepts(Live*) const { return false; }
    virtual void load(void* field, const DataValue& value, LoadContext& ctx) const = 0;
    virtual void dump(const void* field, DataWriter& out) const = 0;
    virtual void copy(void* dst, const void* src) const = 0;
    virtual void remap(void*, const Remapper&) const {}

    // For limits: whether the value is made of numbers, and each of them with where it is
    // ("" for a plain number, "y" of a vector, "[2]" of a list).
    virtual bool hasNumbers() const { return false; }
    virtual void forEachNumber(const void*, const std::function<void(const std::string&, double)>&) const {}
    // Items of a list, characters of a text.
    virtual bool hasLength() const { return false; }
    virtual bool isText() const { return false; }  // its length counts characters
    virtual std::size_t length(const void*) const { return 0; }
};

// What scene data may set a field to; declared beside the field, checked by the loader.
// Items a list or characters a text may have when the field declares no bound of its own:
// far above any shipped level (the longest route has 2,000 points).
inline constexpr std::size_t kDefaultMaxLength = 100000;

struct FieldLimits {
    bool hasLow = false, lowExclusive = false, hasHigh = false, nonEmpty = false;
    bool dataFile = false;  // a text naming a file, which must be inside the data folder
    double low = 0, high = 0;
    std::size_t maxLength = kDefaultMaxLength;  // of a list or a text
    // Throws DataError("must be ..., got ...") for a value outside the limits.
    void check(const FieldKind& kind, const void* field) const;
    std::string describe() const;  // "more than 0", "from 0 to 1", ...
};

// Kinds of the plain field types, defined by the data module.
template <class T>
const FieldKind& basicFieldKind();

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// Enumerations name their members once, in namespace qf, before any component declares a field
// of them:
//   enum class Mood { Calm, Busy };
//   QF_ENUM_MEMBERS(Mood, {"Calm", Mood::Calm}, {"Busy", Mood::Busy});
template <class E>
struct EnumMember {
    const char* name;
    E value;
};
template <class E>
inline constexpr std::span<const EnumMember<E>> enumMembers{};
// Where QF_ENUM_MEMBERS keeps each enumeration's list.
template <class E>
inline constexpr EnumMember<E> kEnumMemberList[1] = {};

#define QF_ENUM_MEMBERS(E, ...)                                                \
    template <>                                                                \
    inline constexpr ::qf::EnumMember<E> kEnumMemberList<E>[] = {__VA_ARGS__}; \
    template <>                                                                \
    inline constexpr std::span<const ::qf::EnumMember<E>> enumMembers<E> = kEnumMemberList<E>

template <class T>
const FieldKind& fieldKindOf();

std::string_view typeInfoName(const TypeInfo* info);

namespace detail {

template <class T>
class CopyKind : public FieldKind {
public:
    void copy(void* dst, const void* src) const override { *static_cast<T*>(dst) = *static_cast<const T*>(src); }
};

// "Calm (0), Busy (1)": the members a message offers.
std::string enumChoices(std::span<const std::pair<const char*, long long>> members);
// A number as a person writes it: "3", "-0.5", "1e+20".
std::string numberText(double d);

template <class E>
class EnumKind final : public CopyKind<E> {
public:
    // Only a known member, by name or by its number: anything else would reach a switch
    // that has no case for it.
    void load(void* field, const DataValue& v, LoadContext&) const override {
        if (v.isNumber()) {
            const double d = v.asNumber();
            for (const auto& m : enumMembers<E>)
                if (d == static_cast<double>(static_cast<long long>(m.value))) {
                    *static_cast<E*>(field) = m.value;
                    return;
                }
            throw DataError("no member has the number " + numberText(d) + " (expected one of: " + choices() + ")");
        }
        const std::string name = v.asString();
        for (const auto& m : enumMembers<E>)
            if (name == m.name) {
                *static_cast<E*>(field) = m.value;
                return;
            }
        throw DataError("unknown member " + quoteText(name) + " (expected one of: " + choices() + ")");
    }
    void dump(const void* field, DataWriter& out) const override {
        const E e = *static_cast<const E*>(field);
        for (const auto& m : enumMembers<E>)
            if (m.value == e) return out.value(m.name);
        out.value(static_cast<int64_t>(e));
    }
    FieldForm form() const override { return FieldForm::Choice; }
    std::size_t choiceCount() const override { return enumMembers<E>.size(); }
    const char* choiceName(std::size_t i) const override { return enumMembers<E>[i].name; }
    int choiceOf(const void* field) const override {
        for (std::size_t i = 0; i < enumMembers<E>.size(); ++i)
            if (enumMembers<E>[i].value == *static_cast<const E*>(field)) return static_cast<int>(i);
        return -1;
    }

private:
    static std::string choices() {
        std::vector<std::pair<const char*, long long>> members;
        for (const auto& m : enumMembers<E>) members.emplace_back(m.name, static_cast<long long>(m.value));
        return enumChoices(members);
    }
};

// Non-template halves of reference loading, so the header stays small.
void loadObjectRef(Handle<SceneObject>& field, const DataValue& v, LoadContext& ctx);
void dumpRef(const Live* target, DataWriter& out);
bool isSceneObject(Live* target);

template <class T>
class RefKind final : public CopyKind<Handle<T>> {
public:
    void load(void* field, const DataValue& v, LoadContext& ctx) const override {
        auto& h = *static_cast<Handle<T>*>(field);
        if constexpr (std::is_same_v<T, SceneObject>) {
            loadObjectRef(h, v, ctx);
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            if (v.isNull()) return h.reset();
            h = static_cast<T*>(ctx.loadAsset(v.asString(), &acceptsAsset, typeInfoName(TypeTag<T>::info)));
        } else {
            if (v.isNull()) return h.reset();
            ctx.resolveComponentLater(v.asString(), &acceptsComponent, shortTypeName(),
                                      [&h](Component* c) { h = c ? static_cast<T*>(c) : nullptr; });
        }
    }
    void dump(const void* field, DataWriter& out) const override {
        dumpRef(static_cast<const Handle<T>*>(field)->get(), out);
    }
    void remap(void* field, const Remapper& r) const override {
        auto& h = *static_cast<Handle<T>*>(field);
        if (T* t = h.get()) h = static_cast<T*>(r.map(t));
    }
    FieldForm form() const override {
        if constexpr (std::is_same_v<T, SceneObject>)
            return FieldForm::ObjectRef;
        else if constexpr (std::is_base_of_v<Asset, T>)
            return FieldForm::AssetRef;
        else
            return FieldForm::ComponentRef;
    }
    bool accepts(Live* target) const override {
        if constexpr (std::is_same_v<T, SceneObject>)
            return isSceneObject(target);
        else
            return dynamic_cast<T*>(target) != nullptr;
    }

private:
    static bool acceptsComponent(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return dynamic_cast<T*>(c) != nullptr;
        else
            return false;
    }
    static bool acceptsAsset(Asset* a) {
        if constexpr (std::is_base_of_v<Asset, T>)
            return dynamic_cast<T*>(a) != nullptr;
        else
            return false;
    }
    static std::string_view shortTypeName() { return typeInfoName(TypeTag<T>::info); }
};

template <class T>
class ListKind final : public CopyKind<std::vector<T>> {
public:
    void load(void* field, const DataValue& v, LoadContext& ctx) const override {
        auto& list = *static_cast<std::vector<T>*>(field);
        if (!v.isArray()) throw DataError("expected a list, got " + v.kindName());
        // Sized first so that deferred reference fix-ups keep pointing at live elements.
        list.clear();
        list.resize(v.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            try {
                fieldKindOf<T>().load(&list[i], v[i], ctx);
            } catch (const DataError& e) {
                throw DataError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    void dump(const void* field, DataWriter& out) const override {
        out.beginArray();
        for (const T& e : *static_cast<const std::vector<T>*>(field)) fieldKindOf<T>().dump(&e, out);
        out.endArray();
    }
    void remap(void* field, const Remapper& r) const override {
        for (T& e : *static_cast<std::vector<T>*>(field)) fieldKindOf<T>().remap(&e, r);
    }
    bool hasNumbers() const override { return fieldKindOf<T>().hasNumbers(); }
    void forEachNumber(const void* field, const std::function<void(const std::string&, double)>& fn) const override {
        const auto& list = *static_cast<const std::vector<T>*>(field);
        for (std::size_t i = 0; i < list.size(); ++i)
            fieldKindOf<T>().forEachNumber(&list[i], [&](const std::string& at, double d) {
                fn("[" + std::to_string(i) + "]" + (at.empty() ? "" : "." + at), d);
            });
    }
    bool hasLength() const override { return true; }
    std::size_t length(const void* field) const override { return static_cast<const std::vector<T>*>(field)->size(); }
};

}  // namespace detail

template <class T>
const FieldKind& fieldKindOf() {
    if constexpr (std::is_enum_v<T>) {
        static const detail::EnumKind<T> kind;
        return kind;
    } else if constexpr (IsHandle<T>::value) {
        static const detail::RefKind<typename IsHandle<T>::Target> kind;
        return kind;
    } else if constexpr (IsVector<T>::value && !std::is_same_v<T, Actions>) {
        static const detail::ListKind<typename IsVector<T>::Element> kind;
        return kind;
    } else {
        return basicFieldKind<T>();
    }
}

struct FieldInfo {
    std::string name;
    const FieldKind* kind;
    std::function<void*(Live&)> access;
    bool sceneSet;  // loaded and copied; otherwise run-time state, dumped only
    FieldLimits limits{};
};

struct OperationInfo {
    std::string name;
    ArgumentKind parameter = ArgumentKind::None;
    // Called with an argument that fits the parameter.
    std::function<void(Live&, const Argument&)> invoke;
};

namespace detail {
template <class A>
constexpr ArgumentKind parameterKind() {
    using P = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<P, bool>)
        return ArgumentKind::Boolean;
    else if constexpr (std::is_same_v<P, int>)
        return ArgumentKind::Integer;
    else if constexpr (std::is_same_v<P, float>)
        return ArgumentKind::Number;
    else if constexpr (std::is_same_v<P, std::string_view> || std::is_same_v<P, std::string>)
        return ArgumentKind::Text;
    else
        static_assert(sizeof(P) == 0, "an operation takes nothing or one int, float, bool or text");
}
template <class A>
decltype(auto) argumentValue(const Argument& a) {
    constexpr ArgumentKind k = parameterKind<A>();
    if constexpr (k == ArgumentKind::Boolean)
        return a.boolean;
    else if constexpr (k == ArgumentKind::Integer)
        return a.integer;
    else if constexpr (k == ArgumentKind::Number)
        return a.number;
    else
        return (a.text);
}
}  // namespace detail

struct TypeInfo {
    std::string name;
    const std::type_info* cppType = nullptr;  // the class registered under the name
    bool isAsset = false;
    std::function<std::unique_ptr<Live>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Which of the repeating moments the type implements (kMoment* bits): the frame loop
    // calls only those. A type registered elsewhere than registerType keeps them all.
    uint8_t moments = 0xff;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
};

template <class T>
class Fields;

namespace detail {
// A limit that cannot apply to the field's kind is a mistake in the declaration.
void checkLimitFits(const FieldInfo& field, bool wantsNumbers);

// The member a path of member pointers leads to: &T::def, &Def::range, &Range::min.
template <class O>
O& follow(O& o) {
    return o;
}
template <class O, class M, class C, class... Path>
auto& follow(O& o, M C::*member, Path... path) {
    return follow(o.*member, path...);
}
}  // namespace detail

// The field just declared: its limits follow it, and the next declarations may chain on.
//   f.set("mass", &Body::mass).positive().set("drag", &Body::drag).range(0, 1);
template <class T>
class FieldDecl {
public:
    FieldDecl(Fields<T>& fields, std::size_t index) : fields_(fields), index_(index) {}

    FieldDecl& positive() { return low(0, true); }  // more than 0
    FieldDecl& atLeast(double v) { return low(v, false); }
    FieldDecl& range(double lo, double hi) {
        low(lo, false);
        return atMost(hi);
    }
    FieldDecl& atMost(double hi) {
        detail::checkLimitFits(info(), true);
        limits().hasHigh = true;
        limits().high = hi;
        return *this;
    }
    // Items of a list, characters of a text.
    FieldDecl& maxLength(std::size_t n) {
        detail::checkLimitFits(info(), false);
        limits().maxLength = n;
        return *this;
    }
    FieldDecl& nonEmpty() {
        detail::checkLimitFits(info(), false);
        limits().nonEmpty = true;
        return *this;
    }
    // A text that names a file: the loader refuses one outside the data folder.
    FieldDecl& dataFile() {
        if (info().kind != &basicFieldKind<std::string>())
            throw std::logic_error("field '" + info().name + "' names a file but is not a text");
        limits().dataFile = true;
        return *this;
    }

    template <class M, class C, class... Path>
    FieldDecl set(std::string name, M C::*member, Path... path) {
        return fields_.set(std::move(name), member, path...);
    }
    template <class M, class C>
    FieldDecl state(std::string name, M C::*member) {
        return fields_.state(std::move(name), member);
    }
    template <class C>
    Fields<T>& operation(std::string name, void (C::*method)()) {
        return fields_.operation(std::move(name), method);
    }

private:
    FieldInfo& info() { return fields_.info_.fields[index_]; }
    FieldLimits& limits() { return info().limits; }
    FieldDecl& low(double v, bool exclusive) {
        detail::checkLimitFits(info(), true);
        limits().hasLow = true;
        limits().low = v;
        limits().lowExclusive = exclusive;
        return *this;
    }
    Fields<T>& fields_;
    std::size_t index_;  // not a reference: later declarations grow the list
};

template <class T>
class Fields {
public:
    explicit Fields(TypeInfo& info) : info_(info) {}

    // Further member pointers reach into a member struct, so a component can keep a
    // definition struct whole and still list its fields under flat names.
    template <class M, class C, class... Path>
    FieldDecl<T> set(std::string name, M C::*member, Path... path) {
        return add(std::move(name), true, member, path...);
    }
    template <class M, class C>
    FieldDecl<T> state(std::string name, M C::*member) {
        return add(std::move(name), false, member);
    }
    // A const getter as run-time state: read whenever the field is dumped.
    template <class M, class C>
    Fields& state(std::string name, M (C::*getter)() const) {
        static_assert(std::is_base_of_v<C, T>);
        auto scratch = std::make_shared<M>();
        info_.fields.push_back({std::move(name), &fieldKindOf<M>(),
                                [getter, scratch](Live& l) -> void* {
                                    *scratch = (static_cast<const T&>(l).*getter)();
                                    return scratch.get();
                                },
                                false});
        return *this;
    }

    // An operation returning a Routine is started as a routine of the component it is
    // invoked on.
    template <class R, class C, class... A>
    Fields& operation(std::string name, R (C::*method)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "an operation takes at most one argument");
        static_assert(std::is_void_v<R> || std::is_same_v<R, Routine>, "an operation returns nothing or a Routine");
        ArgumentKind parameter = ArgumentKind::None;
        if constexpr (sizeof...(A) == 1) parameter = detail::parameterKind<A...>();
        info_.operations.push_back({std::move(name), parameter, [method](Live& l, [[maybe_unused]] const Argument& a) {
                                        T& self = static_cast<T&>(l);
                                        if constexpr (std::is_same_v<R, Routine>)
                                            self.startRoutine((self.*method)(detail::argumentValue<A>(a)...));
                                        else
                                            (self.*method)(detail::argumentValue<A>(a)...);
                                    }});
        return *this;
    }

private:
    friend class FieldDecl<T>;
    template <class M, class C, class... Path>
    FieldDecl<T> add(std::string name, bool sceneSet, M C::*member, Path... path) {
        static_assert(std::is_base_of_v<C, T>);
        using Leaf = std::remove_reference_t<decltype(detail::follow(std::declval<T&>(), member, path...))>;
        info_.fields.push_back(
            {std::move(name), &fieldKindOf<Leaf>(),
             [member, path...](Live& l) -> void* { return &detail::follow(static_cast<T&>(l), member, path...); },
             sceneSet});
        return FieldDecl<T>(*this, info_.fields.size() - 1);
    }
    TypeInfo& info_;
};

// All registered component and asset types, by name.
class TypeRegistry {
public:
    static TypeRegistry& instance();
    const TypeInfo* find(std::string_view name) const;
    TypeInfo& add(std::unique_ptr<TypeInfo> info);
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

namespace detail {
[[noreturn]] void nameTaken(const TypeInfo& existing, const std::type_info& other);
}

// Registering the same class again is harmless; another class under a taken name is a
// mistake that would make data of one build the other (std::logic_error).
namespace detail {
// A moment is implemented when the member found from T is not the base's empty one.
template <class T>
constexpr uint8_t momentsOf() {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return 0;
    } else {
        using Plain = void (Component::*)();
        uint8_t m = 0;
        if (!std::is_same_v<decltype(&T::everyPhysicsStep), Plain>) m |= kMomentPhysicsStep;
        if (!std::is_same_v<decltype(&T::everyFrame), Plain>) m |= kMomentFrame;
        if (!std::is_same_v<decltype(&T::afterFrameUpdates), Plain>) m |= kMomentAfterFrame;
        return m;
    }
}
}  // namespace detail

template <class T>
const TypeInfo& registerType(std::string name) {
    TypeRegistry& reg = TypeRegistry::instance();
    if (const TypeInfo* existing = reg.find(name)) {
        if (*existing->cppType != typeid(T)) detail::nameTaken(*existing, typeid(T));
        TypeTag<T>::info = existing;
        return *existing;
    }
    // Described before it is added, so that a declaration that throws leaves no half entry.
    auto made = std::make_unique<TypeInfo>();
    made->name = std::move(name);
    made->cppType = &typeid(T);
    made->isAsset = std::is_base_of_v<Asset, T>;
    made->make = [] { return std::unique_ptr<Live>(new T()); };
    made->moments = detail::momentsOf<T>();
    Fields<T> f(*made);
    T::describe(f);
    TypeInfo& info = reg.add(std::move(made));
    TypeTag<T>::info = &info;
    return info;
}

// The type info of a registered C++ type, found through any instance's type() later;
// this looks it up by the name it was registered under.
const TypeInfo& typeNamed(std::string_view name);

}  // namespace qf
