#pragma once
// The rectangle of an interface element. It sits in its parent's rectangle by anchors
// (fractions of the parent) and a pivot (the fraction of itself that the anchored position
// places), and keeps the scene object's local x/y in step with that layout, so code may
// move an element either through the rectangle or through its transform. The object's
// own local scale and rotation apply on top.
#include <array>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Canvas;

class RectArea final : public Component {
public:
    static void describe(Fields<RectArea>& f);
    void whenCreated() override;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    /// The pivot's offset from the anchors' reference point, in parent units.
    Vec2 anchoredPosition() const;
    /// The size beyond what the anchors span; the whole size when the anchors coincide.
    Vec2 sizeDelta() const { return sizeDelta_; }
    // Each setter keeps the anchored position (the pivot stays where the anchors say).
    void setAnchorMin(Vec2 a);
    void setAnchorMax(Vec2 a);
    void setPivot(Vec2 p);
    void setAnchoredPosition(Vec2 p);
    void setSizeDelta(Vec2 s);
    /// Sets sizeDelta so the rectangle has this size with the current anchors.
    void setSize(Vec2 s);

    /// Size in own (unscaled) units.
    Vec2 size() const;
    /// Bottom-left corner relative to the pivot, in own units.
    Vec2 rectMin() const { return -scale(pivot_, size()); }

    /// The canvas this element is drawn on; nullptr outside any canvas.
    Canvas* canvas() const;
    /// Corners on the screen in pixels (origin bottom-left): bottom-left, bottom-right,
    /// top-right, top-left. All zero outside a canvas.
    std::array<Vec2, 4> screenCorners();
    Vec2 screenCentre();

    /// The point of this rectangle's plane under a screen point, in own units relative to
    /// the pivot; false when the screen ray misses the plane or there is no canvas.
    bool screenPointToLocalPoint(Vec2 screen, Vec2& local);
    bool localPointToScreen(Vec2 local, Vec2& screen);
    /// Whether the screen point falls inside the rectangle (edges included).
    bool contains(Vec2 screen);

    /// Brings the canvas and every rectangle from it down to this one up to date.
    void layoutChain();
    /// Writes this rectangle's layout into its object's local position, assuming the parent
    /// is already laid out; used by the top-down passes.
    void layout();

    /// While one is held, sizes are kept once worked out: a pass that lays out a whole canvas
    /// changes no size, and each size would otherwise be worked out up to the canvas again for
    /// every element below it.
    class SizesHeld {
    public:
        explicit SizesHeld(World& world);
        ~SizesHeld();
        SizesHeld(const SizesHeld&) = delete;
        SizesHeld& operator=(const SizesHeld&) = delete;

    private:
        World& world_;
    };

    // The same queries without the layout step, for passes that laid out the whole canvas.
    bool toScreenAsLaidOut(Vec2 local, Vec2& screen) const;
    bool toLocalAsLaidOut(Vec2 screen, Vec2& local) const;
    bool containsAsLaidOut(Vec2 screen) const;
    std::array<Vec2, 4> cornersAsLaidOut() const;

private:
    Vec2 anchorReference() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;  // authoritative until the first layout, then kept from the transform
    Vec2 sizeDelta_{100, 100};
    Vec2 laidOutReference_;  // the anchor reference the local position was last written for
    bool laidOut_ = false;
    mutable Vec2 keptSize_;
    mutable uint64_t keptSizeAt_ = 0;  // the held pass it was kept in
};

/// The rectangle an object offers its children: its canvas's or its RectArea's, as
/// (bottom-left relative to its origin, size); zero for a plain object.
struct LocalRect {
    Vec2 min;
    Vec2 size;
};
LocalRect childSpaceOf(const SceneObject& object);

}  // namespace qf
