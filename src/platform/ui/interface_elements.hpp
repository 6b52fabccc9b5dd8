#pragma once
// The drawable elements of every active canvas in drawing order, shared by ray casts and
// the drawing list. Gathering also lays the canvases out for the current screen.
#include <vector>

#include "platform/math/vec.hpp"

namespace qf {

class World;
class Component;
class Canvas;
class RectArea;

/// A screen rectangle, pixels from the bottom-left.
struct ScreenClip {
    Vec2 min;
    Vec2 max;
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct InterfaceElement {
    Component* graphic;  ///< an InterfaceImage or a Text
    RectArea* rect;
    Canvas* canvas;
    bool receivesPointer;
    bool drawn = true;     ///< false for the graphic of a mask that hides it
    bool clipped = false;  ///< inside a mask: only `clip` of it shows
    ScreenClip clip;
};

/// Back to front: camera canvases, then overlays; within those by sorting order, then in
/// scene order; inside a canvas parents before children and earlier siblings before later
/// ones. Skips inactive objects, disabled components and texts placed in the world; reuses
/// the list's storage.
void gatherInterfaceElements(World& world, std::vector<InterfaceElement>& out);

}  // namespace qf
