/*
 * Checks field values against their declared limits, holds the table of registered types, and runs
 * component operations by name. FieldLimits never looks at a value's C++ type: it asks the field's
 * FieldKind for a length or for each number. registerType fills a TypeInfo and hands it to the
 * registry, where it stays at a fixed address that TypeTag and lookups point to. Bound actions go
 * from their target's TypeInfo to an OperationInfo, whose invoke makes the call.
 */
#include "platform/scene/types.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/scene/asset.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

// Completes the "must be ..." text of check. A low of 0, exclusive, with a high of 1 gives "more
// than 0 and at most 1"; the high bound is always inclusive.
std::string FieldLimits::describe() const {
    if (hasLow && hasHigh)
        return (lowExclusive ? "more than " + detail::numberText(low) + " and at most "
                             : "from " + detail::numberText(low) + " to ") +
               detail::numberText(high);
    if (hasLow) return (lowExclusive ? "more than " : "at least ") + detail::numberText(low);
    if (hasHigh) return "at most " + detail::numberText(high);
    return nonEmpty ? "not empty" : "anything";
}

void FieldLimits::check(const FieldKind& kind, const void* field) const {
    // A kind without a length reports 0 and would fail here for every value; FieldDecl::nonEmpty
    // refuses such kinds through checkLimitFits.
    if (nonEmpty && kind.length(field) == 0) throw DataError("must not be empty");
    // Tested before the early return below, because maxLength has a default and so caps lists and
    // texts that declare no limit.
    if (kind.hasLength() && kind.length(field) > maxLength)
        throw DataError("must have at most " + std::to_string(maxLength) +
                        (kind.isText() ? " characters" : " entries") + ", got " + std::to_string(kind.length(field)));
    if (!hasLow && !hasHigh) return;
    // The first number outside ends the walk by throwing. For a list, the message starts with the
    // place, as in "[2]: must be at most 1, got 3".
    kind.forEachNumber(field, [&](const std::string& at, double d) {
        // NaN fails every comparison, so it is outside as well.
        const bool above = hasLow && (lowExclusive ? d > low : d >= low);
        const bool below = hasHigh && d <= high;
        if ((!hasLow || above) && (!hasHigh || below)) return;
        throw DataError((at.empty() ? "" : at + ": ") + "must be " + describe() + ", got " + detail::numberText(d));
    });
}

namespace detail {

std::string numberText(double d) {
    // Whole numbers as written, every digit: 2147483647, not 2.14748365e+09.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    // Fractions, NaN, infinities and magnitudes from 1e15 up arrive here. Nine significant digits
    // tell any two floats apart, yet still print 0.1f as 0.1.
    std::ostringstream out;
    out.precision(9);
    out << d;
    return out.str();
}

std::string enumChoices(std::span<const std::pair<const char*, long long>> members) {
    std::string out;
    for (const auto& [name, value] : members)
        out += (out.empty() ? "" : ", ") + std::string(name) + " (" + std::to_string(value) + ")";
    return out;
}

// Thrown while describe runs, before registerType adds the type, so a bad declaration leaves no
// entry.
void checkLimitFits(const FieldInfo& field, bool wantsNumbers) {
    if (wantsNumbers ? field.kind->hasNumbers() : field.kind->hasLength()) return;
    throw std::logic_error("field '" + field.name + "' has no " + (wantsNumbers ? "numbers" : "length") +
                           " for a limit");
}

void nameTaken(const TypeInfo& existing, const std::type_info& other) {
    throw std::logic_error("the type name '" + existing.name + "' is taken by " + existing.cppType->name() + "; " +
                           other.name() + " needs another");
}

}  // namespace detail

// Built on first use, so a registration during static initialisation finds it ready.
TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

// The name must be new, since emplace keeps an existing entry; registerType calls find first.
TypeInfo& TypeRegistry::add(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    types_.emplace(ref.name, std::move(info));
    return ref;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, t] : types_) out.push_back(n);
    return out;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// The view points into the TypeInfo's own name and lives as long as it does.
std::string_view typeInfoName(const TypeInfo* info) { return info ? std::string_view(info->name) : "component"; }

bool invokeOperation(Component& target, std::string_view operation, const Argument& argument) {
    const OperationInfo* op = target.type().operation(operation);
    // The fit is settled here because invoke reads the one Argument member its parameter type
    // selects, without looking at the kind.
    if (!op || !argumentFits(op->parameter, argument.kind)) return false;
    op->invoke(target, argument);
    return true;
}

// A refused operation does not stop the ones after it, as the result is dropped. The operations
// must not change this list while it is being walked.
void invokeActions(const Actions& actions) {
    for (const Action& a : actions)
        if (auto* c = dynamic_cast<Component*>(a.target.get())) invokeOperation(*c, a.operation, a.argument);
}

// Makes the same two tests as invokeOperation, so an empty result means that call would go
// through.
std::string operationMismatch(const TypeInfo& type, std::string_view operation, const Argument& argument) {
    const OperationInfo* op = type.operation(operation);
    if (!op) {
        std::string names;
        for (const OperationInfo& o : type.operations) names += (names.empty() ? "" : ", ") + o.name;
        return type.name + " has no operation '" + std::string(operation) + "'" +
               (names.empty() ? "" : " (its operations: " + names + ")");
    }
    if (argumentFits(op->parameter, argument.kind)) return {};
    return type.name + "." + op->name + " takes " + std::string(argumentKindName(op->parameter)) + ", but is given " +
           std::string(argumentKindName(argument.kind));
}

std::string referencePath(const Live* target) {
    std::string path;
    appendReferencePath(target, path);
    return path;
}

// A null target, or one of another kind, adds nothing.
void appendReferencePath(const Live* target, std::string& out) {
    if (auto* o = dynamic_cast<const SceneObject*>(target)) {
        o->appendPath(out);
    } else if (auto* c = dynamic_cast<const Component*>(target)) {
        c->object().appendPath(out);
        out += ':';
        out += c->typeName();
    } else if (auto* a = dynamic_cast<const Asset*>(target)) {
        out += "asset:";
        out += a->file();
    }
}

}  // namespace qf
