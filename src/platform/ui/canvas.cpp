#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

// The screen every canvas of a session lays out on.
struct InterfaceScreen {
    Vec2 size{540, 960};
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;
    std::vector<Canvas*> running;
};

InterfaceScreen& screen(const World& world) { return world.services().get<InterfaceScreen>(); }

// Set once by the renderer when it registers its types: a function, not state, and so the same
// for every world.
CameraProjector& projector() {
    static CameraProjector p;
    return p;
}

// Avoids bumping transform stamps (and waking physics) when the layout is unchanged.
void placeIfChanged(SceneObject& o, Vec3 position, Quat rotation, Vec3 scale) {
    if (!(o.position() == position)) o.setPosition(position);
    const Quat r = o.rotation();
    if (std::abs(r.x - rotation.x) + std::abs(r.y - rotation.y) + std::abs(r.z - rotation.z) +
            std::abs(r.w - rotation.w) >
        1e-6f)
        o.setRotation(rotation);
    if (!(o.localScale() == scale)) o.setLocalScale(scale);
}

// Where the line from a to b crosses the plane through p with normal n.
std::optional<Vec3> crossPlane(Vec3 a, Vec3 b, Vec3 p, Vec3 n) {
    const Vec3 d = b - a;
    const float den = dot(d, n);
    if (std::abs(den) < 1e-9f) return std::nullopt;
    return a + d * (dot(p - a, n) / den);
}

}  // namespace

void Canvas::whenAttached() {
    const InterfaceScreen& s = screen(world());
    referenceResolution = s.referenceResolution;
    matchWidthOrHeight = s.matchWidthOrHeight;
}

void Canvas::describe(Fields<Canvas>& f) {
    f.set("renderMode", &Canvas::renderMode);
    f.set("camera", &Canvas::camera);
    f.set("planeDistance", &Canvas::planeDistance).positive();
    f.set("sortingOrder", &Canvas::sortingOrder);
    f.set("referenceResolution", &Canvas::referenceResolution).positive();
    f.set("matchWidthOrHeight", &Canvas::matchWidthOrHeight).range(0, 1);
    f.set("fitInside", &Canvas::fitInside);
}

void Canvas::setScreenSize(World& world, Vec2 pixels) { screen(world).size = pixels; }
Vec2 Canvas::screenSize(World& world) { return screen(world).size; }
void Canvas::setCameraProjector(CameraProjector p) { projector() = std::move(p); }
void Canvas::setDefaults(World& world, Vec2 referenceResolution, float matchWidthOrHeight) {
    screen(world).referenceResolution = referenceResolution;
    screen(world).matchWidthOrHeight = matchWidthOrHeight;
}

float Canvas::scaleFactor() const {
    const Vec2 s = screenSize(world());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1;
    const ScaleInputs from{s.x, s.y, referenceResolution.x, referenceResolution.y, matchWidthOrHeight, fitInside};
    if (from == scaleFrom_) return scale_;
    // Blending the logarithms keeps a half-way match fair to both axes: a screen twice as
    // wide and half as tall scales by 1, not by 1.25.
    const float logW = qf::log2(s.x / referenceResolution.x);
    const float logH = qf::log2(s.y / referenceResolution.y);
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    scale_ = fitInside ? qf::exp2(std::min(logW, logH)) : qf::exp2(logW + (logH - logW) * t);
    scaleFrom_ = from;
    return scale_;
}

std::optional<Mat4> Canvas::viewProjection() const {
    if (renderMode != RenderMode::Camera) return std::nullopt;
    const SceneObject* cam = camera.get();
    const CameraProjector& project = projector();
    if (!cam || !project) return std::nullopt;
    return project(*cam, screenSize(world()));
}

bool Canvas::drawsThroughCamera() const { return viewProjection().has_value(); }

void Canvas::placeOnScreen() {
    SceneObject& o = object();
    const float k = scaleFactor();
    const Vec2 screenPixels = screenSize(world());
    const std::optional<Mat4> vp = viewProjection();
    if (!vp) {
        placeIfChanged(o, toVec3(screenPixels * 0.5f), Quat::identity(), Vec3{k, k, k});
        return;
    }
    // Through the camera: the canvas is centred on the view at planeDistance and scaled so
    // that its rectangle covers exactly the screen there.
    const SceneObject& cam = *camera.get();
    const Mat4 inv = vp->inverse();
    const Vec3 forward = cam.forward();
    const Vec3 planePoint = cam.position() + forward * planeDistance;
    auto onPlane = [&](float nx, float ny) {
        return crossPlane(inv.transformPoint({nx, ny, -1}), inv.transformPoint({nx, ny, 1}), planePoint, forward);
    };
    const auto centre = onPlane(0, 0);
    const auto right = onPlane(1, 0);
    if (!centre || !right) return;
    const float unitsWide = size().x;
    const float worldPerUnit = unitsWide > 0 ? 2 * distance(*right, *centre) / unitsWide : 1;
    placeIfChanged(o, *centre, cam.rotation(), Vec3{worldPerUnit, worldPerUnit, worldPerUnit});
}

std::optional<Vec2> Canvas::worldToScreen(Vec3 world) const {
    const std::optional<Mat4> vp = viewProjection();
    if (!vp) return toVec2(world);
    const Vec4 clip = *vp * Vec4{world.x, world.y, world.z, 1};
    if (clip.w <= 1e-9f && clip.w >= -1e-9f) return std::nullopt;
    const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    const Vec2 s = screenSize(Component::world());
    return Vec2{(ndc.x + 1) * 0.5f * s.x, (ndc.y + 1) * 0.5f * s.y};
}

bool Canvas::screenRay(Vec2 screenPoint, Vec3& origin, Vec3& direction) const {
    const std::optional<Mat4> vp = viewProjection();
    if (!vp) {
        // Far behind every overlay element, so the ray meets them all ahead of its origin.
        origin = toVec3(screenPoint, -1e6f);
        direction = Vec3::forward();
        return true;
    }
    const Vec2 s = screenSize(world());
    if (s.x <= 0 || s.y <= 0) return false;
    const float nx = screenPoint.x / s.x * 2 - 1;
    const float ny = screenPoint.y / s.y * 2 - 1;
    const Mat4 inv = vp->inverse();
    origin = inv.transformPoint({nx, ny, -1});
    direction = normalized(inv.transformPoint({nx, ny, 1}) - origin);
    return !(direction == Vec3{});
}

const std::vector<Canvas*>& Canvas::running(const World& world) { return screen(world).running; }

void Canvas::whenEnabled() { screen(world()).running.push_back(this); }

void Canvas::whenDisabled() { std::erase(screen(world()).running, this); }

Canvas* Canvas::rootOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (Canvas* canvas = o->component<Canvas>(); canvas && canvas->enabled()) found = canvas;
    return found;
}

}  // namespace qf
