#pragma once
// The drawable elements of every active canvas in drawing order, shared by ray casts and
// the drawing list. Gathering also lays the canvases out for the current screen.
#include <vector>

namespace qf {

class World;
class Component;
class Canvas;
class RectArea;

struct InterfaceElement {
    Component* graphic;  ///< an InterfaceImage or a Text
    RectArea* rect;
    Canvas* canvas;
    bool receivesPointer;
};

/// Back to front: camera canvases, then overlays; within those by sorting order, then in
/// scene order; inside a canvas parents before children and earlier siblings before later
/// ones. Skips inactive objects and disabled components; reuses the list's storage.
void gatherInterfaceElements(World& world, std::vector<InterfaceElement>& out);

}  // namespace qf
