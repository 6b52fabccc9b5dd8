#include "platform/tools/inspector.hpp"

#include <algorithm>
#include <cctype>

#include "platform/data/field_text.hpp"
#include "platform/math/mat4.hpp"
#include "platform/math/quat.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

bool holds(std::string_view name, std::string_view filter) {
    return std::search(name.begin(), name.end(), filter.begin(), filter.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != name.end();
}

// Whether the object or one below it matches; adds the rows of those that do.
bool addRows(SceneObject& o, int depth, std::string_view filter, std::vector<Inspector::TreeRow>& out) {
    const std::size_t at = out.size();
    out.push_back({&o, depth, o.activeInHierarchy()});
    bool any = filter.empty() || holds(o.name(), filter);
    for (SceneObject* c : o.children()) any = addRows(*c, depth + 1, filter, out) || any;
    if (!any) out.resize(at);
    return any;
}

void vecText(Vec3 v, std::string& out, std::string& scratch) {
    DataWriter writer(out, scratch);
    basicFieldKind<Vec3>().dump(&v, writer);
}

Vec3 vecFrom(std::string_view label, std::string_view text) {
    struct Probe : Live {
        Vec3 v;
    } probe;
    const FieldInfo f{std::string(label), &basicFieldKind<Vec3>(), [](Live& l) -> void* { return &static_cast<Probe&>(l).v; },
                      true};
    setFieldFromText(probe, f, text);
    return probe.v;
}

}  // namespace

void Inspector::tree(std::string_view filter, std::vector<TreeRow>& out) const {
    out.clear();
    for (SceneObject* r : world_.roots()) addRows(*r, 0, filter, out);
}

bool Inspector::select(std::string_view path) {
    selected_ = world_.find(path);
    return selected_.isLive();
}

void Inspector::select(SceneObject* object) { selected_ = object; }

bool Inspector::selectAt(Vec2 pixel, Vec2 screenSize) {
    Camera* camera = Camera::main(world_);
    PhysicsSystem* physics = PhysicsSystem::of(world_);
    if (!camera || !physics || screenSize.x <= 0 || screenSize.y <= 0) return false;
    const Mat4 toWorld = camera->viewProjection(screenSize).inverse();
    const float x = 2 * pixel.x / screenSize.x - 1, y = 2 * pixel.y / screenSize.y - 1;
    auto unproject = [&](float z) {
        const Vec4 p = toWorld * Vec4{x, y, z, 1};
        return Vec3{p.x / p.w, p.y / p.w, p.z / p.w};
    };
    const Vec3 from = unproject(-1), to = unproject(1);
    const auto hit = physics->raycast(from, normalized(to - from));
    if (!hit || !hit->object.isLive()) return false;
    selected_ = hit->object;
    return true;
}

// The rows' texts are rewritten in place: shown every frame, they keep their storage.
void Inspector::fields(std::vector<FieldRow>& out) const {
    SceneObject* o = selected_.get();
    std::size_t used = 0;
    const auto next = [&](Component* component, std::string_view type, std::string_view name, bool editable) -> FieldRow& {
        if (used == out.size()) out.emplace_back();
        FieldRow& row = out[used++];
        row.component = component;
        row.label.assign(type);
        if (!type.empty()) row.label += '.';
        row.label += name;
        row.editable = editable;
        return row;
    };
    if (o) {
        vecText(o->position(), next(nullptr, "", "position", true).value, scratch_);
        vecText(toEuler(o->rotation()), next(nullptr, "", "rotation", true).value, scratch_);
        vecText(o->localScale(), next(nullptr, "", "scale", true).value, scratch_);
        for (const auto& c : o->components())
            for (const FieldInfo& f : c->type().fields) fieldText(*c, f, next(c.get(), c->typeName(), f.name, f.sceneSet).value, scratch_);
    }
    out.resize(used);
}

void Inspector::edit(std::string_view label, std::string_view text) {
    SceneObject* o = selected_.get();
    if (!o) throw DataError("no object is selected");
    if (label == "position") return o->setPosition(vecFrom(label, text));
    if (label == "rotation") return o->setRotation(Quat::fromEuler(vecFrom(label, text)));
    if (label == "scale") return o->setLocalScale(vecFrom(label, text));
    const std::size_t dot = label.find('.');
    const std::string_view type = label.substr(0, dot);
    const std::string_view name = dot == std::string_view::npos ? std::string_view{} : label.substr(dot + 1);
    for (const auto& c : o->components()) {
        if (c->typeName() != type) continue;
        const FieldInfo* f = c->type().field(name);
        if (!f) throw DataError(std::string(type) + " has no field " + quoteText(name));
        if (!f->sceneSet) throw DataError(std::string(label) + " is run-time state, not set from data");
        return setFieldFromText(*c, *f, text);
    }
    throw DataError(o->path() + " has no " + std::string(type));
}

}  // namespace qf
