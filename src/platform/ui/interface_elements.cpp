#include "platform/ui/interface_elements.hpp"

#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_area.hpp"
#include "platform/ui/text.hpp"

namespace qf {

namespace {

struct CanvasEntry {
    Canvas* canvas;
    bool overlay;
};

void findCanvases(SceneObject& o, std::vector<CanvasEntry>& out) {
    if (!o.activeSelf()) return;
    if (Canvas* c = o.component<Canvas>(); c && c->enabled()) {
        // Canvases inside this one draw as part of it.
        out.push_back({c, !c->drawsThroughCamera()});
        return;
    }
    for (SceneObject* child : o.children()) findCanvases(*child, out);
}

bool drawsBefore(const CanvasEntry& a, const CanvasEntry& b) {
    if (a.overlay != b.overlay) return !a.overlay;
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
}

void collect(SceneObject& o, Canvas& canvas, std::vector<InterfaceElement>& out) {
    if (!o.activeSelf()) return;
    RectArea* rect = o.component<RectArea>();
    if (rect) {
        rect->layout();
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (auto* image = dynamic_cast<InterfaceImage*>(c.get()))
                out.push_back({image, rect, &canvas, image->receivesPointer});
            else if (auto* text = dynamic_cast<Text*>(c.get()))
                out.push_back({text, rect, &canvas, text->receivesPointer});
        }
    }
    for (SceneObject* child : o.children()) collect(*child, canvas, out);
}

}  // namespace

void gatherInterfaceElements(World& world, std::vector<InterfaceElement>& out) {
    static std::vector<CanvasEntry> canvases;  // single-threaded frame loop; kept warm
    canvases.clear();
    out.clear();
    for (SceneObject* root : world.roots()) findCanvases(*root, canvases);
    // Insertion sort: stable, in place, and there are only a few canvases.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && drawsBefore(canvases[j], canvases[j - 1]); --j)
            std::swap(canvases[j], canvases[j - 1]);
    for (const CanvasEntry& e : canvases) {
        e.canvas->placeOnScreen();
        collect(e.canvas->object(), *e.canvas, out);
    }
}

}  // namespace qf
