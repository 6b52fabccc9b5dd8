/*
 * Works out an element's rectangle from its parent's, keeps the object's local position in step,
 * and converts between the rectangle and the screen through the root canvas. layoutChain climbs to
 * the canvas and lays out the levels on the way back down, because a rectangle depends on its
 * parent's. The AsLaidOut queries skip that step and need it done beforehand. laidOut_ tells which
 * side holds the true position: the stored value while it is false, the transform once it is true.
 */
#include "platform/ui/rect_area.hpp"

#include <cmath>

#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

namespace {

// The pass sizes are held for, numbered per world; 0 when none is.
struct HeldSizes {
    uint64_t passes = 0;
    uint64_t held = 0;
};

// The canvas placed on this very object, when it is the one governing it.
Canvas* rootCanvasOn(const SceneObject& o) {
    // A canvas nested under another is not its own root, so its object is laid out through its
    // RectArea like any other element.
    Canvas* c = o.component<Canvas>();
    return c && c->enabled() && Canvas::rootOf(o) == c ? c : nullptr;
}

// Lays out an object and everything above it that takes part in the interface layout.
void layoutUpwards(SceneObject& o) {
    // An object with neither a root canvas nor a RectArea has nothing to lay out, so the climb
    // passes through it.
    if (Canvas* c = rootCanvasOn(o)) return c->placeOnScreen();
    if (RectArea* r = o.component<RectArea>()) return r->layoutChain();
    if (SceneObject* p = o.parent()) layoutUpwards(*p);
}

}  // namespace

LocalRect childSpaceOf(const SceneObject& object) {
    if (Canvas* c = rootCanvasOn(object)) {
        const Vec2 s = c->size();
        return {s * -0.5f, s};
    }
    if (const RectArea* r = object.component<RectArea>()) return {r->rectMin(), r->size()};
    return {};
}

void RectArea::describe(Fields<RectArea>& f) {
    f.set("anchorMin", &RectArea::anchorMin_);
    f.set("anchorMax", &RectArea::anchorMax_);
    f.set("pivot", &RectArea::pivot_);
    f.set("anchoredPosition", &RectArea::anchoredPosition_);
    f.set("sizeDelta", &RectArea::sizeDelta_);
}

void RectArea::whenCreated() { layoutChain(); }

Vec2 RectArea::anchorReference() const {
    const SceneObject* parent = object().parent();
    if (!parent) return {};
    const LocalRect space = childSpaceOf(*parent);
    // Where the anchors differ, the pivot picks the point between them. A parent of 200 by 100
    // with a central pivot has its min at (-100, -50); anchors both at (1, 1) give the reference
    // (100, 50), so an anchored position of (-10, -10) lands at local (90, 40).
    const Vec2 anchorAtPivot = anchorMin_ + scale(anchorMax_ - anchorMin_, pivot_);
    return space.min + scale(space.size, anchorAtPivot);
}

RectArea::SizesHeld::SizesHeld(World& world) : world_(world) {
    HeldSizes& h = world.services().get<HeldSizes>();
    // Each hold gets a new number above 0, so sizes kept during an earlier one no longer match and
    // need no clearing.
    h.held = ++h.passes;
}

RectArea::SizesHeld::~SizesHeld() { world_.services().get<HeldSizes>().held = 0; }

Vec2 RectArea::size() const {
    const HeldSizes* h = world().services().find<HeldSizes>();
    const uint64_t pass = h ? h->held : 0;
    // During a hold the kept size is returned even if anchors or sizeDelta have changed since, so
    // nothing may resize elements until it ends.
    if (pass != 0 && keptSizeAt_ == pass) return keptSize_;
    Vec2 s;
    if (Canvas* c = rootCanvasOn(object())) {
        s = c->size();
    } else {
        const SceneObject* parent = object().parent();
        const Vec2 parentSize = parent ? childSpaceOf(*parent).size : Vec2{};
        // With a parent 200 wide, anchors at 0 and 1 and a sizeDelta of -20, the width is 200 * 1
        // - 20 = 180.
        s = scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    }
    if (pass != 0) {
        keptSize_ = s;
        keptSizeAt_ = pass;
    }
    return s;
}

Vec2 RectArea::anchoredPosition() const {
    if (!laidOut_) return anchoredPosition_;
    return toVec2(object().localPosition()) - laidOutReference_;
}

void RectArea::layout() {
    if (rootCanvasOn(object())) return;  // the canvas places its own object
    SceneObject& o = object();
    // Whoever moved the transform since the last layout moved the anchored position.
    if (laidOut_) anchoredPosition_ = toVec2(o.localPosition()) - laidOutReference_;
    const Vec2 reference = anchorReference();
    const Vec3 local = o.localPosition();
    const Vec3 wanted = toVec3(anchoredPosition_ + reference, local.z);
    // An unchanged position is not written, so a repeated layout leaves the transform alone. The
    // local z is carried over as it was.
    if (!(local == wanted)) o.setLocalPosition(wanted);
    // Kept so the next layout can read the transform back. If the parent grows from 200 to 300
    // wide, an element at local x 90 with the old reference 100 reads as -10, and the new
    // reference 150 puts it at 140.
    laidOutReference_ = reference;
    laidOut_ = true;
}

void RectArea::layoutChain() {
    if (SceneObject* p = object().parent(); p && !rootCanvasOn(object())) layoutUpwards(*p);
    if (Canvas* c = rootCanvasOn(object()))
        c->placeOnScreen();
    else
        layout();
}

void RectArea::setAnchorMin(Vec2 a) {
    const Vec2 keep = anchoredPosition();
    anchorMin_ = a;
    setAnchoredPosition(keep);
}
void RectArea::setAnchorMax(Vec2 a) {
    const Vec2 keep = anchoredPosition();
    anchorMax_ = a;
    setAnchoredPosition(keep);
}
// The pivot keeps its anchored position, so the rectangle shifts round it: at 100 wide, going from
// pivot x 0.5 to 0 moves the left edge from -50 to 0.
void RectArea::setPivot(Vec2 p) {
    const Vec2 keep = anchoredPosition();
    pivot_ = p;
    setAnchoredPosition(keep);
}
void RectArea::setSizeDelta(Vec2 s) {
    const Vec2 keep = anchoredPosition();
    sizeDelta_ = s;
    setAnchoredPosition(keep);
}
// Adds just the missing difference. With a parent 200 wide, full-width anchors and a sizeDelta of
// -20, asking for 150 gives -20 + (150 - 180) = -50, and 200 - 50 is 150.
void RectArea::setSize(Vec2 s) { setSizeDelta(sizeDelta_ + (s - size())); }

void RectArea::setAnchoredPosition(Vec2 p) {
    anchoredPosition_ = p;
    laidOut_ = false;  // the new value wins over the transform at this layout
    layout();
}

Canvas* RectArea::canvas() const { return Canvas::rootOf(object()); }

bool RectArea::localPointToScreen(Vec2 local, Vec2& screen) {
    layoutChain();
    return toScreenAsLaidOut(local, screen);
}

bool RectArea::toScreenAsLaidOut(Vec2 local, Vec2& screen) const {
    const Canvas* c = canvas();
    if (!c) return false;
    const std::optional<Vec2> s = c->worldToScreen(object().transformPoint(toVec3(local)));
    if (!s) return false;
    screen = *s;
    return true;
}

bool RectArea::screenPointToLocalPoint(Vec2 screen, Vec2& local) {
    layoutChain();
    return toLocalAsLaidOut(screen, local);
}

bool RectArea::toLocalAsLaidOut(Vec2 screen, Vec2& local) const {
    const Canvas* c = canvas();
    if (!c) return false;
    Vec3 origin, direction;
    if (!c->screenRay(screen, origin, direction)) return false;
    const Vec3 s = object().lossyScale();
    // A scale of nearly zero on any axis cannot be undone, so there is no own space to intersect
    // in.
    if (std::abs(s.x) < 1e-9f || std::abs(s.y) < 1e-9f || std::abs(s.z) < 1e-9f) return false;
    // Intersect in the element's own space, where its plane is z = 0.
    const Vec3 o = object().inverseTransformPoint(origin);
    const Vec3 d = object().inverseTransformDirection(direction);
    if (std::abs(d.z) < 1e-9f) return false;
    // A ray starting at z = -10 with a z direction of 2 meets the plane at t = 5. A negative t
    // means the plane lies behind the ray's start.
    const float t = -o.z / d.z;
    if (t < 0) return false;
    local = toVec2(o + d * t);
    return true;
}

bool RectArea::contains(Vec2 screen) {
    layoutChain();
    return containsAsLaidOut(screen);
}

bool RectArea::containsAsLaidOut(Vec2 screen) const {
    Vec2 local;
    if (!toLocalAsLaidOut(screen, local)) return false;
    const Vec2 lo = rectMin();
    const Vec2 hi = lo + size();
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

std::array<Vec2, 4> RectArea::screenCorners() {
    layoutChain();
    return cornersAsLaidOut();
}

std::array<Vec2, 4> RectArea::cornersAsLaidOut() const {
    const Vec2 lo = rectMin();
    const Vec2 hi = lo + size();
    const Vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    std::array<Vec2, 4> out{};
    for (int i = 0; i < 4; ++i) toScreenAsLaidOut(local[i], out[static_cast<std::size_t>(i)]);
    return out;
}

Vec2 RectArea::screenCentre() {
    layoutChain();
    Vec2 out;
    // The centre is relative to the pivot: with the pivot at (0, 0) and a size of 100 by 40 it is
    // (50, 20).
    toScreenAsLaidOut(rectMin() + size() * 0.5f, out);
    return out;
}

}  // namespace qf
