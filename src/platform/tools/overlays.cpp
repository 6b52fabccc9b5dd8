/*
 * Draws the debugging pictures over the game into an ImGui draw list. Overlays::draw() stores the
 * list, the screen size and the main camera's matrix in members, and the drawing helpers read them
 * from there, so they work only within that call. World shapes are broken down into segments that
 * are projected and clipped one at a time, while interface rectangles are already in pixels and
 * need only their y flipped. Routes come from functions registered through addRouteSource().
 */
#include "platform/tools/overlays.hpp"

#include <imgui.h>

#include <algorithm>

#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

namespace {

// Functions the game registers at start-up, as it registers its types: the same for every world.
std::vector<RouteSource>& routeSources() {
    // Built on the first call, so a source registered during another file's static initialisation
    // still finds the list ready.
    static std::vector<RouteSource> sources;
    return sources;
}

unsigned lineColour(DebugLine::Kind kind) {
    switch (kind) {
        case DebugLine::Kind::Static:
            return IM_COL32(140, 153, 178, 204);
        case DebugLine::Kind::Moving:
            return IM_COL32(77, 255, 102, 242);
        case DebugLine::Kind::Sleeping:
            return IM_COL32(77, 140, 255, 230);
        case DebugLine::Kind::Trigger:
            return IM_COL32(255, 204, 38, 242);
        case DebugLine::Kind::Contact:
            return IM_COL32(255, 51, 64, 255);
    }
    // Reached only by a value outside the enumerators above.
    return IM_COL32_WHITE;
}

constexpr unsigned kSelection = IM_COL32(255, 140, 20, 255);

// Interface corners are bottom-left based; the picture is drawn from the top-left.
ImVec2 fromBottom(Vec2 p, Vec2 screen) { return {p.x, screen.y - p.y}; }

}  // namespace

void addRouteSource(RouteSource source) {
    auto& sources = routeSources();
    // The same function registered twice is kept once, otherwise its route would be drawn twice on
    // each frame.
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

void Overlays::draw(ImDrawList& list, World& world, Vec2 screen, Vec2 pointer, const OverlaySwitches& on,
                    SceneObject* selected) {
    list_ = &list;
    screen_ = screen;
    const Camera* camera = Camera::main(world);
    // Without a camera viewProj_ keeps an older value, so whatever goes through segment() has to
    // check haveCamera_ first. Interface rectangles do not need it.
    haveCamera_ = camera != nullptr;
    if (camera) viewProj_ = camera->viewProjection(screen);
    if (on.bodies && haveCamera_) drawBodies(world);
    if (on.route && haveCamera_) drawRoute(world);
    if (on.interface) drawInterface(world, pointer);
    // Does not depend on the switches, and comes last so that the outline lies over the other
    // pictures.
    if (selected) drawSelection(*selected);
}

// A world segment as the main camera sees it; the part behind the camera is cut off.
void Overlays::segment(Vec3 from, Vec3 to, unsigned colour, float width) {
    Vec4 a = viewProj_ * Vec4{from.x, from.y, from.z, 1};
    Vec4 b = viewProj_ * Vec4{to.x, to.y, to.z, 1};
    constexpr float kNear = 1e-3f;
    // The cut is made before the division by w, because a point behind the camera has a negative w
    // and would land mirrored on the screen.
    if (a.w < kNear && b.w < kNear) return;
    if (a.w < kNear || b.w < kNear) {
        // One end lies on each side here, so the difference cannot be zero. With w going from 2 to
        // -2, t is about 0.49975 and the cut point lies just in front of the camera.
        const float t = (kNear - a.w) / (b.w - a.w);
        const Vec4 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, kNear};
        (a.w < kNear ? a : b) = cut;
    }
    auto pixel = [&](const Vec4& p) {
        // Clip space counts y upwards and the draw list downwards: y/w = 1 becomes pixel 0, the
        // top row.
        return ImVec2{(p.x / p.w + 1) / 2 * screen_.x, (1 - p.y / p.w) / 2 * screen_.y};
    };
    list_->AddLine(pixel(a), pixel(b), colour, width);
}

void Overlays::box(const Mat4& model, Vec3 centre, Vec3 size, unsigned colour, float width) {
    Vec3 corners[8];
    // The bits of the index choose the side on each axis, 1 for x, 2 for y and 4 for z, so corner
    // 5 is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{centre.x + size.x * ((i & 1) ? 0.5f : -0.5f), centre.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                         centre.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
        const Vec4 w = model * Vec4{local.x, local.y, local.z, 1};
        corners[i] = {w.x, w.y, w.z};
    }
    // An edge joins two corners that differ in one bit. Starting only from the corner without that
    // bit draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) segment(corners[i], corners[i | bit], colour, width);
}

void Overlays::drawBodies(World& world) {
    const PhysicsSystem* physics = PhysicsSystem::of(world);
    if (!physics) return;
    physics->debugLines(lines_, true);
    for (const DebugLine& l : lines_)
        segment(l.from, l.to, lineColour(l.kind), l.kind == DebugLine::Kind::Contact ? 2.5f : 1.5f);
}

void Overlays::drawRoute(World& world) {
    for (RouteSource source : routeSources()) {
        // Cleared for each source, so the end of one route is not joined to the start of the next.
        route_.clear();
        source(world, route_);
        // Starting at 1 leaves an empty route or a single point without a line; a single point
        // still gets its cross below.
        for (std::size_t i = 1; i < route_.size(); ++i)
            segment(route_[i - 1], route_[i], IM_COL32(255, 89, 230, 255), 2.5f);
        for (const Vec3& p : route_) {
            segment(p - Vec3{0.4f, 0, 0}, p + Vec3{0.4f, 0, 0}, IM_COL32_WHITE, 2);
            segment(p - Vec3{0, 0.4f, 0}, p + Vec3{0, 0.4f, 0}, IM_COL32_WHITE, 2);
        }
    }
}

void Overlays::drawInterface(World& world, Vec2 pointer) {
    gatherInterfaceElements(world, elements_);
    auto outline = [&](const std::array<Vec2, 4>& c, unsigned colour, float width) {
        const ImVec2 points[4] = {fromBottom(c[0], screen_), fromBottom(c[1], screen_), fromBottom(c[2], screen_),
                                  fromBottom(c[3], screen_)};
        list_->AddPolyline(points, 4, colour, ImDrawFlags_Closed, width);
    };
    for (const InterfaceElement& e : elements_)
        if (e.rect) outline(e.rect->screenCorners(), IM_COL32(51, 230, 255, 178), 1);
    // The pointer is counted from the top, the interface from the bottom.
    raycastInterface(world, {pointer.x, screen_.y - pointer.y}, underPointer_);
    if (underPointer_.empty() || !underPointer_.front()) return;
    SceneObject& top = *underPointer_.front();
    if (RectArea* rect = top.component<RectArea>()) outline(rect->screenCorners(), IM_COL32(255, 230, 25, 255), 3);
    // Right of and above the pointer, but starting at least 160 pixels before the right edge: on
    // an 800 pixel wide screen with the pointer at 700, the label starts at 640 instead of 716.
    const ImVec2 at{std::min(pointer.x + 16, screen_.x - 160), pointer.y - 28};
    // Measures with ImGui's current font, so this has to run between NewFrame and Render.
    const ImVec2 extent = ImGui::CalcTextSize(top.name().c_str());
    list_->AddRectFilled({at.x - 3, at.y - 3}, {at.x + extent.x + 3, at.y + extent.y + 3}, IM_COL32(0, 0, 0, 190));
    list_->AddText(at, IM_COL32(255, 230, 25, 255), top.name().c_str());
}

// The selection's colliders, else its mesh's box, else its interface rectangle, else a cross.
void Overlays::drawSelection(SceneObject& o) {
    // An interface object is outlined by its rectangle alone and returns here, which is why this
    // comes before the camera check.
    if (RectArea* rect = o.component<RectArea>()) {
        const auto c = rect->screenCorners();
        const ImVec2 points[4] = {fromBottom(c[0], screen_), fromBottom(c[1], screen_), fromBottom(c[2], screen_),
                                  fromBottom(c[3], screen_)};
        list_->AddPolyline(points, 4, kSelection, ImDrawFlags_Closed, 3);
        return;
    }
    if (!haveCamera_) return;
    const Mat4 model = o.localToWorld();
    bool drawn = false;
    for (const auto& c : o.components()) {
        if (auto* b = dynamic_cast<BoxCollider*>(c.get())) {
            box(model, b->center, b->size, kSelection, 2.5f);
        } else if (auto* s = dynamic_cast<SphereCollider*>(c.get())) {
            // A sphere is shown as the cube around it, with the diameter as its side: radius 0.5
            // gives a cube of side 1.
            box(model, s->center, Vec3{1, 1, 1} * (2 * s->radius), kSelection, 2.5f);
        } else if (auto* k = dynamic_cast<CapsuleCollider*>(c.get())) {
            const float d = 2 * k->radius;
            // The height runs along the capsule's own axis and counts as its full length; the
            // other two sides are the diameter.
            const Vec3 size = k->direction == CapsuleDirection::X   ? Vec3{k->height, d, d}
                              : k->direction == CapsuleDirection::Z ? Vec3{d, d, k->height}
                                                                    : Vec3{d, k->height, d};
            box(model, k->center, size, kSelection, 2.5f);
        } else {
            // Skips the flag below, so an object whose components include no collider of these
            // kinds falls through to the mesh box or the cross.
            continue;
        }
        drawn = true;
    }
    if (drawn) return;
    // The same unit cube that Inspector::selectAt() tests clicks against.
    if (o.component<MeshRenderer>()) return box(model, {}, {1, 1, 1}, kSelection, 2.5f);
    const Vec3 p = o.position();
    segment(p - Vec3{0.5f, 0, 0}, p + Vec3{0.5f, 0, 0}, kSelection, 2.5f);
    segment(p - Vec3{0, 0.5f, 0}, p + Vec3{0, 0.5f, 0}, kSelection, 2.5f);
    segment(p - Vec3{0, 0, 0.5f}, p + Vec3{0, 0, 0.5f}, kSelection, 2.5f);
}

}  // namespace qf
