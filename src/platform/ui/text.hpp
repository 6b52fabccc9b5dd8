#pragma once
// A text of the text kit, for the interface (on a RectArea under a canvas) and for texts
// placed in the world. Changing it reuses its storage, so counters updated every frame do
// not allocate.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/math/color.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

enum class TextAlignment {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};
QF_ENUM_MEMBERS(TextAlignment, {"TopLeft", TextAlignment::TopLeft}, {"TopCenter", TextAlignment::TopCenter},
                {"TopRight", TextAlignment::TopRight}, {"MiddleLeft", TextAlignment::MiddleLeft},
                {"MiddleCenter", TextAlignment::MiddleCenter}, {"MiddleRight", TextAlignment::MiddleRight},
                {"BottomLeft", TextAlignment::BottomLeft}, {"BottomCenter", TextAlignment::BottomCenter},
                {"BottomRight", TextAlignment::BottomRight});

/// 0 left, 1 centre, 2 right.
inline int horizontalPart(TextAlignment a) { return static_cast<int>(a) % 3; }
/// 0 top, 1 middle, 2 bottom.
inline int verticalPart(TextAlignment a) { return static_cast<int>(a) / 3; }

// Characters a text may be given by data: pages of it, far beyond any label the game shows.
inline constexpr std::size_t kMaxTextLength = 4096;

class Text : public Component {
public:
    float fontSize = 36;  ///< in canvas units for interface texts
    Color colour = Color::white();
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = false;
    bool receivesPointer = false;  ///< found by interface ray casts

    static void describe(Fields<Text>& f) { describeText(f); }

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    /// Plain decimal digits, with a leading '-' for negatives.
    void setInt(int value);
    /// Bumped by every change of the string, so a drawer can cache its layout.
    uint32_t revision() const { return revision_; }

protected:
    template <class T>
    static void describeText(Fields<T>& f) {
        f.set("text", &Text::text_).maxLength(kMaxTextLength);
        f.set("fontSize", &Text::fontSize).atLeast(0);
        f.set("colour", &Text::colour);
        f.set("alignment", &Text::alignment);
        f.set("bold", &Text::bold);
        f.set("receivesPointer", &Text::receivesPointer);
    }

private:
    std::string text_;
    uint32_t revision_ = 0;
};

/// A text placed in the world at its object, such as a label standing on a block: fontSize is
/// in world units, the alignment picks the point of the text that sits at the object, and the
/// object's scale applies. It is drawn by every camera whose layers include the object's,
/// hidden by nearer geometry; never part of an interface even under a canvas.
class WorldText : public Text {
public:
    bool facesCamera = true;  ///< upright towards the camera; else lying in the object's XY plane
    /// A ring round the glyphs, this share of fontSize wide, in near black round a light text and
    /// near white round a dark one: a world text stands over whatever sky or ground is behind
    /// it, which no colour of its own can clear everywhere. 0 draws none.
    float outlineWidth = 0.14f;

    WorldText() { fontSize = 1; }
    static void describe(Fields<WorldText>& f) {
        describeText(f);
        f.set("facesCamera", &WorldText::facesCamera);
        f.set("outlineWidth", &WorldText::outlineWidth).range(0, 0.5f);
    }
    Color outlineColour() const {
        const float light = 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
        const float shade = light > 0.4f ? 0.05f : 0.95f;
        return {shade, shade, shade, colour.a};
    }
};

}  // namespace qf
