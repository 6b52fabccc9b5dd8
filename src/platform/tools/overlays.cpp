#include "platform/tools/overlays.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

namespace {

// Functions the game registers at start-up, as it registers its types: the same for every world.
std::vector<RouteSource>& routeSources() {
    static std::vector<RouteSource> sources;
    return sources;
}

Color lineColour(DebugLine::Kind kind) {
    switch (kind) {
    case DebugLine::Kind::Static: return {0.55f, 0.60f, 0.70f, 0.8f};
    case DebugLine::Kind::Moving: return {0.30f, 1.0f, 0.40f, 0.95f};
    case DebugLine::Kind::Sleeping: return {0.30f, 0.55f, 1.0f, 0.9f};
    case DebugLine::Kind::Trigger: return {1.0f, 0.80f, 0.15f, 0.95f};
    case DebugLine::Kind::Contact: return {1.0f, 0.20f, 0.25f, 1};
    }
    return Color::white();
}

void appendMs(std::string& s, float ms) {
    // Tenths by integer arithmetic: the browser's library has no floating-point to_chars.
    const long tenths = std::max(0L, std::lround(static_cast<double>(ms) * 10));
    char buffer[24];
    s.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, tenths / 10).ptr);
    s += '.';
    s += static_cast<char>('0' + tenths % 10);
}

}  // namespace

void addRouteSource(RouteSource source) {
    auto& sources = routeSources();
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
}

void drawScreenSegment(Renderer& renderer, Vec2 a, Vec2 b, Color colour, float width) {
    const Vec2 d{b.x - a.x, b.y - a.y};
    const float length = qf::length(d);
    if (length < 0.5f) return;
    renderer.drawQuad({{(a.x + b.x) / 2, (a.y + b.y) / 2}, {length, width}, qf::atan2(d.y, d.x) * 57.29577951f}, colour);
}

void Overlays::recordFrame(float milliseconds) {
    frames_[static_cast<std::size_t>(nextFrame_)] = milliseconds;
    nextFrame_ = (nextFrame_ + 1) % kGraphFrames;
    frameCount_ = std::min(frameCount_ + 1, kGraphFrames);
}

void Overlays::draw(Renderer& renderer, World& world, Vec2 screen, Vec2 pointer, const OverlaySwitches& on) {
    screen_ = screen;
    const Camera* camera = Camera::main(world);
    if (camera && (on.bodies || on.route)) {
        viewProj_ = camera->viewProjection(screen);
        if (on.bodies) drawBodies(renderer, world);
        if (on.route) drawRoute(renderer, world);
    }
    if (on.interface) drawInterface(renderer, world, pointer);
    if (on.graph) drawGraph(renderer, screen);
}

// A world segment as the main camera sees it; the part behind the camera is cut off.
void Overlays::segment(Renderer& renderer, Vec3 from, Vec3 to, Color colour, float width) {
    Vec4 a = viewProj_ * Vec4{from.x, from.y, from.z, 1};
    Vec4 b = viewProj_ * Vec4{to.x, to.y, to.z, 1};
    constexpr float kNear = 1e-3f;
    if (a.w < kNear && b.w < kNear) return;
    if (a.w < kNear || b.w < kNear) {
        const float t = (kNear - a.w) / (b.w - a.w);
        const Vec4 cut{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, kNear};
        (a.w < kNear ? a : b) = cut;
    }
    auto pixel = [&](const Vec4& p) {
        return Vec2{(p.x / p.w + 1) / 2 * screen_.x, (p.y / p.w + 1) / 2 * screen_.y};
    };
    drawScreenSegment(renderer, pixel(a), pixel(b), colour, width);
}

void Overlays::outline(Renderer& renderer, const std::array<Vec2, 4>& corners, Color colour, float width) {
    for (int i = 0; i < 4; ++i) drawScreenSegment(renderer, corners[i], corners[(i + 1) % 4], colour, width);
}

void Overlays::drawBodies(Renderer& renderer, World& world) {
    const PhysicsSystem* physics = PhysicsSystem::of(world);
    if (!physics) return;
    physics->debugLines(lines_, true);
    for (const DebugLine& l : lines_)
        segment(renderer, l.from, l.to, lineColour(l.kind), l.kind == DebugLine::Kind::Contact ? 2.5f : 1.5f);
}

void Overlays::drawRoute(Renderer& renderer, World& world) {
    for (RouteSource source : routeSources()) {
        route_.clear();
        source(world, route_);
        for (std::size_t i = 1; i < route_.size(); ++i) segment(renderer, route_[i - 1], route_[i], {1, 0.35f, 0.9f, 1}, 2.5f);
        for (const Vec3& p : route_) {
            segment(renderer, p - Vec3{0.4f, 0, 0}, p + Vec3{0.4f, 0, 0}, {1, 1, 1, 1}, 2);
            segment(renderer, p - Vec3{0, 0.4f, 0}, p + Vec3{0, 0.4f, 0}, {1, 1, 1, 1}, 2);
        }
    }
}

void Overlays::drawInterface(Renderer& renderer, World& world, Vec2 pointer) {
    gatherInterfaceElements(world, elements_);
    for (const InterfaceElement& e : elements_)
        if (e.rect) outline(renderer, e.rect->screenCorners(), {0.2f, 0.9f, 1.0f, 0.7f}, 1);
    raycastInterface(world, pointer, underPointer_);
    if (underPointer_.empty() || !underPointer_.front()) return;
    SceneObject& top = *underPointer_.front();
    if (RectArea* rect = top.component<RectArea>()) outline(renderer, rect->screenCorners(), {1, 0.9f, 0.1f, 1}, 3);
    const float size = std::clamp(screen_.y / 50, 13.0f, 24.0f);
    const Vec2 at{std::min(pointer.x + size, screen_.x - size * 8), pointer.y + size};
    const Vec2 extent = renderer.measureText(top.name(), size);
    renderer.drawRect({at.x - 3, at.y - 3, extent.x + 6, extent.y + 6}, {0, 0, 0, 0.75f});
    renderer.drawText(top.name(), at, size, {1, 0.9f, 0.1f, 1});
}

void Overlays::drawGraph(Renderer& renderer, Vec2 screen) {
    const float width = std::min(screen.x - 16, std::max(300.0f, screen.x / 3));
    const float barWidth = width / kGraphFrames, height = std::clamp(screen.y / 9, 60.0f, 140.0f);
    const float x0 = screen.x - width - 8, y0 = 8;
    constexpr float kTopMs = 50;  // the graph's height
    renderer.drawRect({x0, y0, width, height}, {0, 0, 0, 0.6f});
    float worst = 0, sum = 0;
    for (int i = 0; i < frameCount_; ++i) {
        // Oldest on the left.
        const int slot = (nextFrame_ - frameCount_ + i + kGraphFrames) % kGraphFrames;
        const float ms = frames_[static_cast<std::size_t>(slot)];
        worst = std::max(worst, ms);
        sum += ms;
        const float h = std::min(ms / kTopMs, 1.0f) * height;
        const Color c = ms > 33.4f ? Color{1, 0.3f, 0.25f, 1} : ms > 16.8f ? Color{1, 0.8f, 0.2f, 1} : Color{0.3f, 0.9f, 0.4f, 1};
        renderer.drawRect({x0 + (kGraphFrames - frameCount_ + i) * barWidth, y0, barWidth, h}, c);
    }
    for (float ms : {16.7f, 33.3f}) renderer.drawRect({x0, y0 + ms / kTopMs * height, width, 1}, {1, 1, 1, 0.5f});
    std::string& label = label_;
    label = "last ";
    appendMs(label, frameCount_ ? frames_[static_cast<std::size_t>((nextFrame_ + kGraphFrames - 1) % kGraphFrames)] : 0);
    label += "  mean ";
    appendMs(label, frameCount_ ? sum / frameCount_ : 0);
    label += "  max ";
    appendMs(label, worst);
    label += " ms";
    const float size = std::clamp(screen.y / 60, 12.0f, 20.0f);
    renderer.drawText(label, {x0 + 4, y0 + height - 4}, size, {1, 1, 1, 0.95f}, {HAlign::Left, VAlign::Top});
}

}  // namespace qf
