/*
 * Turns the interface's elements into a flat, back-to-front list of screen-space draws. Gathering
 * must come first, since it places the canvases and lays out the rectangles whose corners are read
 * here. Each draw takes its geometry from those corners and its look from the image or text.
 */
#include "platform/ui/interface_draws.hpp"

#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_elements.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

namespace {
// The elements of the last draw, kept by the world's services so the next allocates nothing.
struct DrawnElements {
    // Refilled by each gather before it is read, so no pointer is used from an earlier call.
    std::vector<InterfaceElement> elements;
};
}  // namespace

void collectInterfaceDraws(World& world, std::vector<InterfaceDraw>& out) {
    std::vector<InterfaceElement>& elements = world.services().get<DrawnElements>().elements;
    gatherInterfaceElements(world, elements);
    out.clear();
    for (const InterfaceElement& e : elements) {
        // Drops only a hidden mask's own graphics; elements below it already carry its clip.
        if (!e.drawn) continue;
        InterfaceDraw d;
        d.clipped = e.clipped;
        d.clip = e.clip;
        d.corners = e.rect->cornersAsLaidOut();
        const Vec2 across = d.corners[1] - d.corners[0];
        const Vec2 up = d.corners[3] - d.corners[0];
        d.centre = (d.corners[0] + d.corners[2]) * 0.5f;
        d.size = {length(across), length(up)};
        // Radians to degrees: corners (100,100) and (100,300) give across (0,200), so width 200
        // and 90 degrees. Zero width has no direction and counts as unrotated.
        d.rotationDegrees = d.size.x > 0 ? qf::atan2(across.y, across.x) * 57.29577951308232f : 0.0f;
        if (auto* image = dynamic_cast<const InterfaceImage*>(e.graphic)) {
            d.kind = InterfaceDrawKind::Image;
            d.colour = image->colour;
            d.spriteTexture = image->sprite.texture();
            d.spriteRect = image->sprite.rect();
            d.fillMethod = image->fillMethod;
            d.fillOrigin = image->fillOrigin;
            d.clockwise = image->clockwise;
            d.fillAmount = image->fillAmount();
        } else if (auto* text = dynamic_cast<const Text*>(e.graphic)) {
            d.kind = InterfaceDrawKind::Text;
            d.colour = text->colour;
            d.text = text->text();
            d.alignment = text->alignment;
            d.bold = text->bold;
            // Measured on the screen, so scaled and camera-drawn texts get their true size.
            Vec2 origin, unitUp;
            e.rect->toScreenAsLaidOut({0, 0}, origin);
            e.rect->toScreenAsLaidOut({0, 1}, unitUp);
            // One local unit spanning 0.5 pixels turns font size 40 into 20.
            d.pixelSize = text->fontSize * distance(unitUp, origin);
        }
        out.push_back(d);
    }
}

}  // namespace qf
