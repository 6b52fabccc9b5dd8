#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/particles.hpp"
#include "platform/backend/backend.hpp"
#include "platform/math/color.hpp"
#include "platform/math/mat4.hpp"
#include "platform/math/vec.hpp"
#include "platform/render/font.hpp"
#include "platform/render/image.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/texture.hpp"

namespace qf {

class Material;
class ShaderProgram;

// ---- scene drawing ----

/// Part of a camera's target to draw into, as fractions of its width and height from the bottom-left.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

/// What a camera draws its objects with.
enum class ShadingMode {
    Lit,      ///< the normal look: base colour, one directional light, fog
    Normals,  ///< opaque objects only, view-space normals as colour (n * 0.5 + 0.5)
};

/// One camera's pass for a frame. Cameras draw in ascending `order` (ties keep list order).
struct CameraView {
    Mat4 view;                         ///< world to view (Mat4::view)
    Mat4 proj;                         ///< view to clip (Mat4::perspective or Mat4::ortho)
    Color clear{0.2f, 0.3f, 0.4f, 1};  ///< clear colour when not clearing to the sky
    bool clearToSky = true;            ///< paint the sky gradient behind everything
    bool clearColourBuffer = true;     ///< false keeps what earlier cameras drew (depth is still cleared)
    int order = 0;
    RenderTarget* target = nullptr;  ///< nullptr draws to the screen
    ViewportRect viewport;
    std::uint32_t layerMask = 0xFFFFFFFFu;  ///< bit n set draws items of layer n
    ShadingMode mode = ShadingMode::Lit;
    /// When set, its opaque objects' depth is drawn here first, for "_CameraDepthTexture"; with
    /// `depthReady`, an earlier camera of the same view already left it there.
    RenderTarget* depthTarget = nullptr;
    bool depthReady = false;
    /// When set, every item whose render type equals `replacementType` is drawn with this
    /// program instead of its own, and every other item is left out.
    const ShaderProgram* replacement = nullptr;
    std::string_view replacementType;
    float nearClip = 0.3f, farClip = 1000.0f;  ///< for shaders' "uClipPlanes"
};

/// The one directional light of a frame (the scene's light component supplies it).
struct LightParams {
    Vec3 direction{0.35f, -0.8f, 0.5f};  ///< the way the light travels (need not be unit length)
    Color colour = Color::white();
    float intensity = 0.75f;
    Color ambient{0.55f, 0.57f, 0.62f, 1};  ///< added to every lit surface
};

/// Linear distance fog: none before `start`, full `colour` from `end` on.
struct FogSettings {
    bool enabled = false;
    float start = 200.0f;
    float end = 2000.0f;
    Color colour = Color::white();
};

/// Vertical sky gradient seen behind the scene by cameras that clear to the sky.
struct SkyGradient {
    Color top{0.38f, 0.62f, 0.96f, 1};
    Color horizon{0.82f, 0.91f, 1.0f, 1};
    Color bottom{0.93f, 0.95f, 0.98f, 1};
};

/// Render settings shared by every camera of a frame.
struct Environment {
    LightParams light;
    FogSettings fog;
    SkyGradient sky;
    float time = 0;  ///< game time in seconds, for shaders' "uTime"
};

struct MaterialParams {
    Color baseColor = Color::white();  ///< "_BaseColor"; alpha is used by transparent items
    Color emission{0, 0, 0, 0};        ///< added after lighting (rgb only)
    bool flatShading = true;           ///< one normal per face, else the mesh's smooth normals
    bool unlit = false;                ///< base colour (times texture) only, still fogged
    bool doubleSided = false;          ///< draw back faces too
    std::uint32_t texture = 0;         ///< GL texture name multiplied in; 0 = none
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
};

struct DrawItem {
    const GpuMesh* mesh = nullptr;
    Mat4 model;
    MaterialParams material;
    float blendWeight = 0;  ///< blend shape 0 weight, 0..100
    int layer = 0;          ///< 0..31, tested against CameraView::layerMask
    bool transparent = false;
    /// A shader asset's program, filled from `source`'s properties; nullptr draws it lit.
    const ShaderProgram* program = nullptr;
    const Material* source = nullptr;
    std::string_view renderType = "Opaque";  ///< the "RenderType" tag replacement shaders match
};

// Particles are drawn as the simulation keeps them (Particle: position, size with x the width
// and y the height of the quad, colour), so there is one particle type for both.

enum class ParticleBlend { Alpha, Additive };

/// How one emitter's particles are drawn.
struct ParticleStyle {
    ParticleBlend blend = ParticleBlend::Alpha;
    int layer = 0;
    /// Particles in the emitter's own space are placed by this; identity for world space.
    Mat4 model = Mat4::identity();
    /// Segments along their velocity (or the model's forward axis while still), size.z long and
    /// `width` wide (size.x when 0), turned about their axis to face the camera; else billboards.
    bool stretched = false;
    float width = 0;
    const ShaderProgram* program = nullptr;  ///< nullptr: soft dots
    const Material* source = nullptr;
};

// ---- interface drawing (screen pixels, origin bottom-left) ----

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// A quad placed by its centre, size and counter-clockwise rotation.
struct QuadTransform {
    Vec2 centre;
    Vec2 size;
    float rotationDegrees = 0;
};

enum class FillMode { None, Horizontal, Vertical, Radial360 };
/// Where filling starts: Left/Right for horizontal, Bottom/Top for vertical, any for radial.
enum class FillOrigin { Left, Right, Bottom, Top };

/// Partial drawing of an image, as interface images with a fill amount do.
struct ImageFill {
    FillMode mode = FillMode::None;
    FillOrigin origin = FillOrigin::Left;
    bool clockwise = true;  ///< radial only
    float amount = 1;       ///< 0..1, clamped
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextAlign {
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Bottom;
};

/// Procedural sprites every renderer has.
enum class BuiltinSprite { WhiteSquare, Circle, RoundedRect, SoftDot };

struct RendererOptions {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float fontBakeSize = 64.0f;
};

/// Draws the frames of one GL context. A frame is beginFrame(), any number of draw*/interface
/// calls, then endFrame() with the cameras; the interface goes over the screen after all cameras.
/// Lists keep their storage between frames, so steady drawing does not allocate.
class Renderer {
public:
    /// Compiles shaders and bakes the fonts; throws std::runtime_error naming what failed.
    explicit Renderer(Display& display, const RendererOptions& options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void beginFrame(const Environment& environment);
    /// Queues an object for every camera whose layer mask includes its layer.
    void draw(const DrawItem& item);
    /// Queues camera-facing particles drawn with the soft dot after the objects.
    void drawParticles(std::span<const Particle> particles, ParticleBlend blend = ParticleBlend::Alpha, int layer = 0);
    void drawParticles(std::span<const Particle> particles, const ParticleStyle& style);
    /// How shader programs' texture uniforms find the texture a material property or a global
    /// texture name stands for (a GL name, 0 for none); set once, called while drawing.
    void setTextureLookup(std::function<std::uint32_t(std::string_view)> lookup) { textureLookup_ = std::move(lookup); }
    /// Makes room for this many particles in one frame, so emitters that grow to their capacity
    /// do not allocate mid-play; cheap when there already is room.
    void reserveParticles(std::size_t count);

    void drawRect(const ScreenRect& rect, Color colour, Sprite sprite = {}, const ImageFill& fill = {});
    void drawQuad(const QuadTransform& quad, Color colour, Sprite sprite = {}, const ImageFill& fill = {});
    /// Draws UTF-8 text ('\n' breaks lines); `position` is the anchor chosen by `align`.
    void drawText(std::string_view text, Vec2 position, float pixelSize, Color colour, TextAlign align = {},
                  bool bold = false);
    /// Width of the widest line and height of all lines, in pixels.
    Vec2 measureText(std::string_view text, float pixelSize, bool bold = false) const;
    /// Interface drawing from here on is clipped to this screen rectangle (the scissor), or
    /// not at all with nullptr; beginFrame() clears it.
    void setInterfaceClip(const ScreenRect* clip);

    /// Queues a text placed in the world, `size` world units high as drawText's pixel size,
    /// anchored by `align` at the origin of `pose`. Facing the camera it stands upright towards
    /// every camera at the pose's position, scaled by the pose's scale; otherwise it lies in the
    /// pose's XY plane. Drawn after the transparent objects, depth-tested (nearer geometry hides
    /// it) and without writing depth. An outline of some alpha rings every glyph, `outlineWidth`
    /// of `size` wide, so the text reads over any sky or ground.
    void drawWorldText(std::string_view text, const Mat4& pose, float size, Color colour, TextAlign align, bool bold,
                       int layer, bool facesCamera, Color outline = {0, 0, 0, 0}, float outlineWidth = 0);

    /// Renders every camera, then the interface, into their targets.
    void endFrame(std::span<const CameraView> cameras);
    /// The display's scene scale, as read by beginFrame() for this frame (0.25 to 1): cameras
    /// that draw to the screen draw into a picture this much smaller, which fills the screen
    /// before the interface is drawn.
    float sceneScale() const { return sceneScale_; }

    Sprite sprite(BuiltinSprite which) const;
    const FontAtlas& font(bool bold = false) const { return bold ? boldFont_ : regularFont_; }

    /// GL draw calls issued by the last endFrame().
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct StreamVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct Batch {
        std::uint32_t texture;
        std::uint32_t first;
        std::uint32_t count;
        bool clipped = false;
        ScreenRect clip;
    };
    // One world text: its glyphs in its own plane, in worldGlyphs_.
    struct WorldTextRun {
        std::uint32_t texture;
        std::uint32_t first;
        std::uint32_t count;
        Mat4 pose;
        int layer;
        bool facesCamera;
    };
    struct ParticleRun {
        std::uint32_t first;
        std::uint32_t count;
        ParticleStyle style;
    };
    struct SortEntry {
        float depth;
        std::uint32_t index;
    };

    void renderCamera(const CameraView& camera);
    // The smaller picture of the world spread over the screen.
    void drawScenePicture(int screenWidth, int screenHeight);
    void drawSky(const CameraView& camera, bool behindScene);
    void drawDepth(const CameraView& camera);
    void setLitCameraUniforms(const CameraView& camera);
    // Uses the program with this camera's and this item's inputs; model may be nullptr (identity).
    void useProgram(const ShaderProgram& program, const CameraView& camera, const Mat4* model, const Material* source);
    void applyProgramState(const ShaderProgram& program);
    void pushParticleQuads(const CameraView& camera, const ParticleRun& run);
    void drawItems(const CameraView& camera, bool transparent);
    // Groups the sorted items that look alike and have small meshes (opaque ones wherever they
    // are, blended ones in unbroken runs), and uploads each group of two or more as one mesh in
    // world space: one draw instead of one per item.
    void mergeItems(const CameraView& camera, bool transparent);
    void drawCameraParticles(const CameraView& camera);
    void drawCameraWorldTexts(const CameraView& camera);
    // Uploads camera-space stream geometry and sets the blended, depth-tested, unculled state.
    void beginStreamDraw(const CameraView& camera, const std::vector<StreamVertex>& vertices);
    // Glyph quads of a text into `out`; whole-pixel baselines when `snap`.
    void layoutText(std::vector<StreamVertex>& out, std::string_view text, Vec2 position, float size, Color colour,
                    TextAlign align, bool bold, bool snap) const;
    void drawInterface(int screenWidth, int screenHeight);
    void emitFan(const QuadTransform& quad, Color colour, const Sprite& sprite, const Vec2* local, int count);
    static void pushVertex(std::vector<StreamVertex>& out, float x, float y, float z, float u, float v, Color c);
    void addInterfaceVertices(std::uint32_t texture, std::uint32_t first);
    void uploadStream(const std::vector<StreamVertex>& vertices);

    Display& display_;
    FontAtlas regularFont_;
    FontAtlas boldFont_;
    Texture white_, circle_, rounded_, softDot_;

    std::uint32_t skyProgram_ = 0, flatProgram_ = 0, plainProgram_ = 0;
    int plainMatrix_ = -1;
    std::uint32_t emptyVao_ = 0, streamVao_ = 0, streamVbo_ = 0;
    std::size_t streamCapacity_ = 0;

    Environment environment_;
    std::vector<DrawItem> items_;
    std::vector<SortEntry> sorted_;
    std::vector<Particle> particles_;
    std::vector<ParticleRun> particleRuns_;
    std::vector<StreamVertex> particleVertices_;
    std::vector<StreamVertex> uiVertices_;
    std::vector<Batch> uiBatches_;
    bool clipping_ = false;
    ScreenRect clip_;
    std::vector<StreamVertex> worldGlyphs_;
    std::vector<WorldTextRun> worldTexts_;
    std::vector<StreamVertex> worldTextVertices_;
    std::vector<StreamVertex> picture_;  // the scene picture's quad
    std::vector<std::uint32_t> cameraOrder_;
    struct MergeGroup {
        unsigned key;             // the mesh program build
        std::uint32_t firstItem;  // whose material the group shares
        std::uint32_t members = 0;
        std::uint32_t firstIndex = 0, indexCount = 0;  // in mergedIndices_
        bool drawn = false;
    };
    static constexpr std::uint32_t kAlone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> groupOf_;  // per sorted_ entry: its group, or kAlone
    std::vector<MergeGroup> groups_;
    std::vector<float> mergedVertices_;
    std::vector<std::uint32_t> mergedIndices_;
    std::uint32_t mergedVao_ = 0, mergedVbo_ = 0, mergedIbo_ = 0;
    int drawCalls_ = 0;
    std::function<std::uint32_t(std::string_view)> textureLookup_;
    Vec2 cameraPixels_{1, 1};  // size of the target part the current camera draws into
    float sceneScale_ = 1;
    std::unique_ptr<RenderTarget> scenePicture_;  // only while the scene scale is below 1
    std::uint32_t sceneFramebuffer_ = 0;          // where screen cameras draw this frame, and its size
    int sceneWidth_ = 0, sceneHeight_ = 0;
    bool sceneDrawn_ = false;

    // The mesh program in builds that each hold only what their materials use (see the shader),
    // compiled when a material first needs one. Each has its uniform locations (-1 for those it
    // has not) and the number of the lit pass whose camera it was last given.
    enum LitFeature : unsigned { kUnlit = 1, kSmooth = 2, kTextured = 4, kFog = 8, kNormalsView = 16, kFaceted = 32 };
    static constexpr unsigned kLitBuilds = 64;
    struct LitUniforms {
        int model, viewProj, view, normalMatrix, blend, cameraPos, baseColor, emission, texture, uvTransform, lightDir,
            lightColour, ambient, fogRange, fogColour;
    };
    struct LitBuild {
        std::uint32_t program = 0;
        LitUniforms u{};
        std::uint32_t pass = 0;
    };
    unsigned litKey(const DrawItem& item, ShadingMode mode) const;
    // The build in use, compiled first if need be, with this pass's camera.
    LitBuild& useLitBuild(unsigned key);
    LitBuild litBuilds_[kLitBuilds];
    std::uint32_t litPass_ = 0;
    const CameraView* litCamera_ = nullptr;  // the camera of lit pass litPass_
    struct {
        int invViewProj, top, horizon, bottom;
    } sky_{};
    struct {
        int matrix, texture;
    } flat_{};
};

}  // namespace qf
