#include "platform/scene/types.hpp"

#include "platform/scene/asset.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    TypeInfo& ref = *info;
    types_.emplace(std::move(name), std::move(info));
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

std::string_view typeInfoName(const TypeInfo* info) { return info ? std::string_view(info->name) : "component"; }

bool invokeOperation(Component& target, std::string_view operation, const Argument& argument) {
    const OperationInfo* op = target.type().operation(operation);
    if (!op || !argumentFits(op->parameter, argument.kind)) return false;
    op->invoke(target, argument);
    return true;
}

void invokeActions(const Actions& actions) {
    for (const Action& a : actions)
        if (auto* c = dynamic_cast<Component*>(a.target.get())) invokeOperation(*c, a.operation, a.argument);
}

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
    if (!target) return {};
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->path();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->object().path() + ":" + std::string(c->typeName());
    if (auto* a = dynamic_cast<const Asset*>(target)) return "asset:" + a->file();
    return {};
}

}  // namespace qf
