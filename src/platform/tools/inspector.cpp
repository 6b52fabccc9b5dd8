/*
 * Backs the object tree, the selection and the text edits of the running world. The select
 * functions set a handle together with the object's path, and that path is what finds the object
 * again after a reload has replaced it. edit() works on the selected object: it handles the
 * transform labels itself and passes component fields to setField(), which parses the text with a
 * WorldContext that looks references up in the live world. Input that cannot be applied is
 * reported by throwing DataError.
 */
#include "platform/tools/inspector.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/data/field_text.hpp"
#include "platform/data/project_settings.hpp"
#include "platform/math/mat4.hpp"
#include "platform/math/quat.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_system.hpp"

namespace qf {

namespace {

// Compares byte by byte. The casts matter because tolower is undefined for the negative values
// that bytes above 127 have where char is signed. An empty filter would fail on an empty name, so
// addRows tests for the empty filter first.
bool holds(std::string_view name, std::string_view filter) {
    return std::search(name.begin(), name.end(), filter.begin(), filter.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != name.end();
}

// Whether the object or one below it matches; adds the rows of those that do.
bool addRows(SceneObject& o, int depth, std::string_view filter, std::vector<Inspector::TreeRow>& out) {
    const std::size_t at = out.size();
    // The row goes in ahead of the children's so that parents come first, although whether it
    // stays is known only after they have been searched.
    out.push_back({&o, depth, o.activeInHierarchy()});
    bool any = filter.empty() || holds(o.name(), filter);
    // The call stands left of the || so that it runs for each child. The other way round, the
    // first match would short-circuit and drop the rows of later siblings.
    for (SceneObject* c : o.children()) any = addRows(*c, depth + 1, filter, out) || any;
    // Children without a match have already taken their rows back, so only this object's own row
    // is left to remove.
    if (!any) out.resize(at);
    return any;
}

// References and layers of an edit are found in the running world, as the loader finds them
// in the file being loaded.
class WorldContext final : public LoadContext {
public:
    WorldContext(World& world, const ProjectSettings& settings) : world_(world), settings_(settings) {}
    void resolveObjectLater(std::string_view path, std::function<void(SceneObject*)> fixup) override {
        // The world is already complete, so the fixup runs at once instead of being queued, and an
        // unknown path throws before it is called.
        SceneObject* o = world_.find(path);
        if (!o) throw DataError("no object at " + quoteText(path));
        fixup(o);
    }
    void resolveComponentLater(std::string_view path, bool (*accepts)(Component*), std::string_view expectedType,
                               std::function<void(Component*)> fixup) override {
        // Splits "Car/Wheel:BoxCollider" into the path "Car/Wheel" and the type "BoxCollider".
        // Without a colon the type stays empty and the first component that accepts() takes will
        // do.
        const std::size_t colon = path.find(':');
        const std::string_view objectPath = path.substr(0, colon);
        const std::string_view type = colon == std::string_view::npos ? std::string_view{} : path.substr(colon + 1);
        SceneObject* o = world_.find(objectPath);
        if (!o) throw DataError("no object at " + quoteText(objectPath));
        for (const auto& c : o->components())
            if (accepts(c.get()) && (type.empty() || c->typeName() == type)) return fixup(c.get());
        throw DataError(quoteText(objectPath) + " has no " + std::string(expectedType));
    }
    SceneObject* loadTemplate(std::string_view) override { throw DataError("templates are set in the scene file"); }
    Asset* loadAsset(std::string_view, bool (*)(Asset*), std::string_view) override {
        throw DataError("assets are set in the scene file");
    }
    int layerByName(std::string_view name) override {
        // Unnamed slots are passed over, so an empty name throws instead of picking the first of
        // them.
        for (std::size_t i = 0; i < settings_.layers.size(); ++i)
            if (!settings_.layers[i].empty() && settings_.layers[i] == name) return static_cast<int>(i);
        throw DataError("no layer is named " + quoteText(name));
    }

private:
    World& world_;
    const ProjectSettings& settings_;
};

Vec3 vecFrom(std::string_view label, std::string_view text) {
    // Wrapping the vector in a throwaway Live object lets the transform labels go through the same
    // parser as component fields. The accessor's cast holds because only this probe is passed to
    // it.
    struct Probe : Live {
        Vec3 v;
    } probe;
    const FieldInfo f{std::string(label), &basicFieldKind<Vec3>(),
                      [](Live& l) -> void* { return &static_cast<Probe&>(l).v; }, true};
    setFieldFromText(probe, f, text);
    return probe.v;
}

// Where a ray from the camera meets a box of the object's mesh (a unit cube in its own frame).
std::optional<float> meshHit(const MeshRenderer& r, Vec3 from, Vec3 direction) {
    // The direction is not normalised again in the local frame, so t stays a distance along the
    // world ray. For a mesh at the origin scaled by 2 in x and a ray from x = -3 towards +x, the
    // local start is -1.5 and the step 0.5, which gives t from 2 to 4.
    const Mat4 toLocal = r.object().localToWorld().inverse();
    const Vec4 o = toLocal * Vec4{from.x, from.y, from.z, 1};
    const Vec4 d = toLocal * Vec4{direction.x, direction.y, direction.z, 0};
    float near = -1e30f, far = 1e30f;
    const float origin[3] = {o.x, o.y, o.z}, step[3] = {d.x, d.y, d.z};
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces: there is no crossing to divide for, and the ray misses
        // unless it already runs between them.
        if (std::fabs(step[axis]) < 1e-12f) {
            if (std::fabs(origin[axis]) > 0.5f) return std::nullopt;
            continue;
        }
        float t0 = (-0.5f - origin[axis]) / step[axis], t1 = (0.5f - origin[axis]) / step[axis];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    // The ray must have entered all three slabs before it leaves one of them. A negative far puts
    // the box behind the start; a negative near means the start is inside, which counts as
    // distance 0.
    if (near > far || far < 0) return std::nullopt;
    return std::max(near, 0.0f);
}

}  // namespace

void Inspector::tree(std::string_view filter, std::vector<TreeRow>& out) const {
    out.clear();
    for (SceneObject* r : world_.roots()) addRows(*r, 0, filter, out);
}

bool Inspector::select(std::string_view path) {
    select(world_.find(path));
    return selected_.isLive();
}

void Inspector::select(SceneObject* object) {
    selected_ = object;
    if (object)
        path_ = object->path();
    else
        path_.clear();
}

void Inspector::rememberSelection() {
    // When the object is already gone, the last known path stays in place for restoreSelection().
    if (SceneObject* o = selected_.get()) path_ = o->path();
}

void Inspector::restoreSelection() {
    if (!path_.empty()) selected_ = world_.find(path_);
}

bool Inspector::selectAt(Vec2 pixel, Vec2 screenSize) {
    Camera* camera = Camera::main(world_);
    if (camera && screenSize.x > 0 && screenSize.y > 0) {
        const Mat4 toWorld = camera->viewProjection(screenSize).inverse();
        // Maps pixels to -1..1: on an 800 by 600 screen (400, 300) gives (0, 0). Both count y
        // upwards, so nothing is flipped.
        const float x = 2 * pixel.x / screenSize.x - 1, y = 2 * pixel.y / screenSize.y - 1;
        auto unproject = [&](float z) {
            const Vec4 p = toWorld * Vec4{x, y, z, 1};
            return Vec3{p.x / p.w, p.y / p.w, p.z / p.w};
        };
        const Vec3 from = unproject(-1), to = unproject(1);
        // Unit length makes meshHit's t a world distance that can be held against the collider's.
        const Vec3 direction = normalized(to - from);
        // The nearest of the colliders and the drawn meshes: a crate without a collider
        // floating in a trigger volume is what the eye sees.
        SceneObject* nearest = nullptr;
        float best = 1e30f;
        if (PhysicsSystem* physics = PhysicsSystem::of(world_))
            if (const auto hit = physics->raycast(from, direction); hit && hit->object.isLive()) {
                nearest = hit->object.get();
                best = hit->distance;
            }
        for (Component* c : world_.components()) {
            const auto* mesh = dynamic_cast<const MeshRenderer*>(c);
            if (!mesh || !c->isActiveAndEnabled()) continue;
            // Strictly nearer, so on a tie the collider or the earlier mesh keeps the pick.
            if (const auto t = meshHit(*mesh, from, direction); t && *t < best) {
                best = *t;
                nearest = &c->object();
            }
        }
        if (nearest) {
            select(nearest);
            return true;
        }
    }
    // Over nothing of the world, the interface element on top (a touch area covers much of it).
    std::vector<Handle<SceneObject>> elements;
    raycastInterface(world_, pixel, elements);
    if (elements.empty() || !elements.front()) return false;
    select(elements.front().get());
    return true;
}

void Inspector::setField(Live& target, const FieldInfo& field, std::string_view text) {
    if (!field.sceneSet) throw DataError(field.name + " is run-time state, not set from data");
    WorldContext context(world_, settings_);
    setFieldFromText(target, field, text, context);
    // Reached only when the text was accepted, since a refused one throws above.
    if (auto* component = dynamic_cast<Component*>(&target)) component->whenFieldSet();
}

void Inspector::edit(std::string_view label, std::string_view text) {
    SceneObject* o = selected_.get();
    if (!o) throw DataError("no object is selected");
    if (label == "position") return o->setPosition(vecFrom(label, text));
    if (label == "rotation") return o->setRotation(Quat::fromEuler(vecFrom(label, text)));
    if (label == "scale") return o->setLocalScale(vecFrom(label, text));
    // Splits at the first dot. The loop below leaves the function at the first component of the
    // type, so a second one is not reached.
    const std::size_t dot = label.find('.');
    const std::string_view type = label.substr(0, dot);
    const std::string_view name = dot == std::string_view::npos ? std::string_view{} : label.substr(dot + 1);
    for (const auto& c : o->components()) {
        if (c->typeName() != type) continue;
        const FieldInfo* f = c->type().field(name);
        if (!f) throw DataError(std::string(type) + " has no field " + quoteText(name));
        return setField(*c, *f, text);
    }
    throw DataError(o->path() + " has no " + std::string(type));
}

}  // namespace qf
