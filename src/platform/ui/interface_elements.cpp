#include "platform/ui/interface_elements.hpp"

#include <algorithm>

#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/interface_mask.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/text.hpp"

namespace qf {

namespace {

struct CanvasEntry {
    Canvas* canvas;
    bool overlay;
};

void findCanvases(SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.activeSelf()) return;
    if (Canvas* c = o.component<Canvas>(); c && c->enabled()) {
        // Canvases inside this one draw as part of it.
        out.push_back(c);
        return;
    }
    for (SceneObject* child : o.children()) findCanvases(*child, out);
}

bool drawsBefore(const CanvasEntry& a, const CanvasEntry& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
}

// What is left of `clip` inside the rectangle's screen bounds.
ScreenClip narrowed(const ScreenClip* clip, const RectArea& rect) {
    const auto corners = rect.cornersAsLaidOut();
    ScreenClip c{corners[0], corners[0]};
    for (const Vec2 p : corners) {
        c.min = {std::min(c.min.x, p.x), std::min(c.min.y, p.y)};
        c.max = {std::max(c.max.x, p.x), std::max(c.max.y, p.y)};
    }
    if (clip) {
        c.min = {std::max(c.min.x, clip->min.x), std::max(c.min.y, clip->min.y)};
        c.max = {std::min(c.max.x, clip->max.x), std::min(c.max.y, clip->max.y)};
    }
    return c;
}

void collect(SceneObject& o, Canvas& canvas, const ScreenClip* clip, std::vector<InterfaceElement>& out) {
    if (!o.activeSelf()) return;
    RectArea* rect = o.component<RectArea>();
    const InterfaceMask* mask = o.component<InterfaceMask>();
    if (mask && !mask->enabled()) mask = nullptr;
    if (rect) {
        rect->layout();
        const bool drawn = !mask || mask->showGraphic;
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            InterfaceElement e{c.get(), rect, &canvas, false, drawn, clip != nullptr, clip ? *clip : ScreenClip{}};
            if (auto* image = dynamic_cast<InterfaceImage*>(c.get())) {
                e.receivesPointer = image->receivesPointer;
                out.push_back(e);
            } else if (auto* text = dynamic_cast<Text*>(c.get()); text && !dynamic_cast<WorldText*>(text)) {
                e.receivesPointer = text->receivesPointer;
                out.push_back(e);
            }
        }
    }
    ScreenClip inner;
    if (mask && rect) {
        inner = narrowed(clip, *rect);
        clip = &inner;
    }
    for (SceneObject* child : o.children()) collect(*child, canvas, clip, out);
}

}  // namespace

void gatherInterfaceElements(World& world, std::vector<InterfaceElement>& out) {
    // Single-threaded frame loop; kept warm. The canvases in scene order are found by walking
    // the whole tree, so they are kept until the tree changes: a touch in a big level would
    // otherwise visit every object.
    static std::vector<Canvas*> found;
    static const World* foundIn = nullptr;
    static uint64_t foundAt = 0;
    static std::vector<CanvasEntry> canvases;
    if (foundIn != &world || foundAt != world.treeStamp()) {
        found.clear();
        for (SceneObject* root : world.roots()) findCanvases(*root, found);
        foundIn = &world;
        foundAt = world.treeStamp();
    }
    canvases.clear();
    out.clear();
    // Whether a canvas draws through a camera can change without the tree changing.
    for (Canvas* c : found) canvases.push_back({c, !c->drawsThroughCamera()});
    // Insertion sort: stable, in place, and there are only a few canvases.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && drawsBefore(canvases[j], canvases[j - 1]); --j)
            std::swap(canvases[j], canvases[j - 1]);
    for (const CanvasEntry& e : canvases) {
        e.canvas->placeOnScreen();
        collect(e.canvas->object(), *e.canvas, nullptr, out);
    }
}

}  // namespace qf
