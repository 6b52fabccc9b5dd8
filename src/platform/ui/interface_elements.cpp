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

int depthOf(const SceneObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
}

std::size_t indexAmongSiblings(const World& world, const SceneObject* o) {
    const auto& siblings = o->parent() ? o->parent()->children() : world.roots();
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
}

// Whether a walk from the roots meets a before b; neither is inside the other.
bool metFirst(const World& world, const SceneObject* a, const SceneObject* b) {
    int da = depthOf(a), db = depthOf(b);
    for (; da > db; --da) a = a->parent();
    for (; db > da; --db) b = b->parent();
    if (a == b) return false;
    while (a->parent() != b->parent()) a = a->parent(), b = b->parent();
    return indexAmongSiblings(world, a) < indexAmongSiblings(world, b);
}

// The canvases drawn in their own right, in the order a walk from the roots meets them; a canvas
// inside another draws as part of it. Taken from the running canvases, not from a walk over
// every object of the level.
void findCanvases(const World& world, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Canvas::running(world)) {
        const SceneObject& o = c->object();
        if (&o.world() != &world || !c->isActiveAndEnabled() || o.component<Canvas>() != c) continue;
        bool inner = false;
        for (const SceneObject* p = o.parent(); p && !inner; p = p->parent())
            if (const Canvas* outer = p->component<Canvas>(); outer && outer->enabled()) inner = true;
        if (!inner) out.push_back(c);
    }
    // Insertion sort: stable, in place, and there are only a few canvases.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && metFirst(world, &out[j]->object(), &out[j - 1]->object()); --j)
            std::swap(out[j], out[j - 1]);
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

// What a walk of a canvas's subtree finds that only changes with the tree: the objects with a
// rectangle in walking order, the mask each one sits in and its graphics.
struct Graphic {
    Component* component;
    bool image;  ///< else a text
};
struct Node {
    RectArea* rect;
    const InterfaceMask* mask;  ///< an enabled mask on the same object
    int clipFrom;               ///< the node whose mask clips this one, or -1
    std::size_t firstGraphic, graphicCount;
};
struct Walked {
    std::vector<Node> nodes;
    std::vector<Graphic> graphics;
    std::vector<std::size_t> canvasNodes;  ///< where each found canvas's nodes begin, and the end
};

void walk(SceneObject& o, int clipFrom, Walked& w) {
    if (!o.activeSelf()) return;
    RectArea* rect = o.component<RectArea>();
    const InterfaceMask* mask = o.component<InterfaceMask>();
    if (mask && !mask->enabled()) mask = nullptr;
    if (rect) {
        Node n{rect, mask, clipFrom, w.graphics.size(), 0};
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            if (dynamic_cast<InterfaceImage*>(c.get()))
                w.graphics.push_back({c.get(), true});
            else if (auto* text = dynamic_cast<Text*>(c.get()); text && !dynamic_cast<WorldText*>(text))
                w.graphics.push_back({c.get(), false});
        }
        n.graphicCount = w.graphics.size() - n.firstGraphic;
        if (mask) clipFrom = static_cast<int>(w.nodes.size());
        w.nodes.push_back(n);
    }
    for (SceneObject* child : o.children()) walk(*child, clipFrom, w);
}

// Lays the nodes out in walking order and lists their graphics with today's clips and fields.
void collect(const Walked& w, std::size_t begin, std::size_t end, Canvas& canvas, std::vector<ScreenClip>& inner,
             std::vector<InterfaceElement>& out) {
    for (std::size_t i = begin; i < end; ++i) {
        const Node& n = w.nodes[i];
        const ScreenClip* clip = n.clipFrom >= 0 ? &inner[static_cast<std::size_t>(n.clipFrom)] : nullptr;
        n.rect->layout();
        const bool drawn = !n.mask || n.mask->showGraphic;
        for (std::size_t g = n.firstGraphic; g < n.firstGraphic + n.graphicCount; ++g) {
            const Graphic& gr = w.graphics[g];
            const bool receives = gr.image ? static_cast<InterfaceImage*>(gr.component)->receivesPointer
                                           : static_cast<Text*>(gr.component)->receivesPointer;
            out.push_back(
                {gr.component, n.rect, &canvas, receives, drawn, clip != nullptr, clip ? *clip : ScreenClip{}});
        }
        if (n.mask) inner[i] = narrowed(clip, *n.rect);
    }
}

// Finding the canvases walks the whole tree, and their subtrees take type tests on every
// component, so what the walks find is kept, by the world's services, until the tree changes: a
// touch in a big level would otherwise visit every object.
struct InterfaceWalk {
    // Room for more canvases than a scene shows at once, so a page's canvas switched on in
    // play finds its place without allocating.
    static constexpr std::size_t kCanvasRoom = 64;
    InterfaceWalk() {
        found.reserve(kCanvasRoom);
        walked.canvasNodes.reserve(kCanvasRoom + 1);
        order.reserve(kCanvasRoom);
    }
    std::vector<Canvas*> found;
    Walked walked;
    const World* walkedIn = nullptr;
    uint64_t walkedAt = 0;
    std::vector<std::pair<CanvasEntry, std::size_t>> order;
    std::vector<ScreenClip> inner;
};

}  // namespace

void gatherInterfaceElements(World& world, std::vector<InterfaceElement>& out) {
    InterfaceWalk& kept = world.services().get<InterfaceWalk>();
    auto& [found, walked, walkedIn, walkedAt, order, inner] = kept;
    if (walkedIn != &world || walkedAt != world.treeStamp()) {
        findCanvases(world, found);
        walked.nodes.clear();
        walked.graphics.clear();
        walked.canvasNodes.clear();
        for (Canvas* c : found) {
            walked.canvasNodes.push_back(walked.nodes.size());
            walk(c->object(), -1, walked);
        }
        walked.canvasNodes.push_back(walked.nodes.size());
        inner.resize(walked.nodes.size());
        walkedIn = &world;
        walkedAt = world.treeStamp();
    }
    out.clear();
    // Whether a canvas draws through a camera, and its sorting order, change without the tree.
    order.clear();
    for (std::size_t i = 0; i < found.size(); ++i) order.push_back({{found[i], !found[i]->drawsThroughCamera()}, i});
    // Insertion sort: stable, in place, and there are only a few canvases.
    for (std::size_t i = 1; i < order.size(); ++i)
        for (std::size_t j = i; j > 0 && drawsBefore(order[j].first, order[j - 1].first); --j)
            std::swap(order[j], order[j - 1]);
    for (const auto& [e, i] : order) {
        e.canvas->placeOnScreen();
        const RectArea::SizesHeld held(world);
        collect(walked, walked.canvasNodes[i], walked.canvasNodes[i + 1], *e.canvas, inner, out);
    }
}

}  // namespace qf
