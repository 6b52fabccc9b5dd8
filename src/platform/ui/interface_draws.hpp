#pragma once
// What the renderer draws of the interface each frame, in screen pixels.
#include <array>
#include <string_view>
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/interface_elements.hpp"
#include "platform/ui/text.hpp"

namespace qf {

class World;

enum class InterfaceDrawKind { Image, Text };

struct InterfaceDraw {
    InterfaceDrawKind kind = InterfaceDrawKind::Image;
    /// Screen pixels, origin bottom-left: bottom-left, bottom-right, top-right, top-left
    /// of the element's rectangle.
    std::array<Vec2, 4> corners{};
    Vec2 centre;
    Vec2 size;                  ///< pixels along the element's own axes
    float rotationDegrees = 0;  ///< counter-clockwise
    Color colour = Color::white();
    bool clipped = false;  ///< drawn only inside `clip`, its mask's rectangle
    ScreenClip clip;

    // Images. The texture view stays valid until the sprite changes.
    std::string_view spriteTexture;  ///< image file or built-in shape; empty for a plain rectangle
    Vec4 spriteRect;                 ///< region in texture pixels; zero size for all of it
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool clockwise = true;
    float fillAmount = 1;

    // Texts. The view stays valid until the text changes.
    std::string_view text;
    float pixelSize = 0;  ///< fontSize times the element's pixels per unit (the canvas scale factor when unscaled)
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
};

/// Every element of every active canvas, back to front; reuses `out`'s storage.
void collectInterfaceDraws(World& world, std::vector<InterfaceDraw>& out);

}  // namespace qf
