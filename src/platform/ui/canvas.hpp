#pragma once
// A canvas: the root of an interface hierarchy. It places its own scene object so that the
// elements below it land on the screen, either as a screen overlay or on a plane in front
// of a camera, and scales them from a reference resolution to the actual screen.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/mat4.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

enum class RenderMode {
    Overlay,  ///< screen space: one canvas unit is scaleFactor pixels, world x/y are pixels
    Camera,   ///< on a plane planeDistance in front of a camera, filling its view
};
QF_ENUM_MEMBERS(RenderMode, {"Overlay", RenderMode::Overlay}, {"Camera", RenderMode::Camera});

/// The world-to-clip matrix of a camera object for a screen size; no value when the object
/// cannot project (no camera on it). Supplied by the renderer.
using CameraProjector = std::function<std::optional<Mat4>(const SceneObject& camera, Vec2 screenSize)>;

class Canvas final : public Component {
public:
    RenderMode renderMode = RenderMode::Overlay;
    Handle<SceneObject> camera;            ///< used in Camera mode; without it the canvas is an overlay
    float planeDistance = 100;             ///< Camera mode: world distance of the canvas plane
    int sortingOrder = 0;                  ///< higher draws in front
    Vec2 referenceResolution{1080, 1920};  ///< defaults to the project's, see setDefaults
    float matchWidthOrHeight = 0;          ///< 0 scales by width, 1 by height, logarithmic blend between
    /// Scale by the tighter of width and height instead, so the whole reference rectangle is
    /// on screen in any shape of window (a portrait layout in a landscape window).
    bool fitInside = false;

    static void describe(Fields<Canvas>& f);
    void whenAttached() override;  // takes the world's default reference resolution and match

    // Shared by every canvas of a world: set by its session when the window or the project is
    // known. The projector is the renderer's, the same for every session.
    static void setScreenSize(World& world, Vec2 pixels);
    static Vec2 screenSize(World& world);
    static void setCameraProjector(CameraProjector projector);
    static void setDefaults(World& world, Vec2 referenceResolution, float matchWidthOrHeight);

    /// Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    /// The canvas rectangle in canvas units: the screen divided by the scale factor.
    Vec2 size() const { return screenSize(world()) / scaleFactor(); }
    /// Camera mode with a live camera and a projector that answers.
    bool drawsThroughCamera() const;
    /// The camera's world-to-clip matrix, when drawsThroughCamera().
    std::optional<Mat4> viewProjection() const;

    /// Places the canvas object for the current screen; called before every layout use.
    void placeOnScreen();

    // Conversions between the world and screen pixels (origin bottom-left).
    std::optional<Vec2> worldToScreen(Vec3 world) const;
    /// The line through a screen point: along +Z in overlay mode, the camera ray otherwise.
    bool screenRay(Vec2 screen, Vec3& origin, Vec3& direction) const;

    /// The canvas that governs an object: the top-most enabled canvas among it and its parents.
    static Canvas* rootOf(const SceneObject& object);

    /// Every canvas of the world running now (enabled, on an object active in the hierarchy), in
    /// the order they started: finding the interface needs no walk over the whole tree.
    static const std::vector<Canvas*>& running(const World& world);
    void whenEnabled() override;
    void whenDisabled() override;

private:
    // The last scale factor and what it came from: layout asks for it once per element.
    // Compared value by value (Vec2's == allows a small difference).
    struct ScaleInputs {
        float screenX, screenY, referenceX, referenceY, match;
        bool fit;
        bool operator==(const ScaleInputs&) const = default;
    };
    mutable ScaleInputs scaleFrom_{-1, -1, 0, 0, 0, false};
    mutable float scale_ = 1;
};

}  // namespace qf
