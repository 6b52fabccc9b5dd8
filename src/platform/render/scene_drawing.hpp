#pragma once
// Draws a world: its cameras, mesh renderers, sprites, particles and interface. Meshes,
// textures and offscreen targets are made on first use and kept, so steady drawing does
// not allocate.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"

namespace qf {

class Camera;
class Display;
class GpuMesh;
class MeshRenderer;
class ParticleEmitter;
class Renderer;
class RenderTarget;
class Shader;
class ShaderProgram;
class SpriteRenderer;
class Texture;
class World;
class WorldText;
struct CameraView;
struct InterfaceDraw;
struct Sprite;

/// Drawn over the interface at the end of a frame's drawing.
class ScreenOverlay {
public:
    virtual void drawOver(Renderer& renderer, Vec2 screenSize) = 0;

protected:
    ~ScreenOverlay() = default;
};

class SceneDrawing {
public:
    explicit SceneDrawing(Display& display);
    ~SceneDrawing();
    SceneDrawing(const SceneDrawing&) = delete;
    SceneDrawing& operator=(const SceneDrawing&) = delete;

    /// Folder that texture files of materials, sprites and interface images are relative to.
    void setDataRoot(std::filesystem::path root) { dataRoot_ = std::move(root); }
    void draw(World& world, Vec2 screenSize, ScreenOverlay* overlay = nullptr);

    Renderer& renderer() { return *renderer_; }
    /// The offscreen target cameras name, or nullptr before any camera drew into it.
    RenderTarget* target(std::string_view name) const;
    /// The depth target of a camera that asked for a depth texture, or nullptr before it drew.
    RenderTarget* depthTarget(const Camera& camera) const;
    /// The target a global texture name stands for, or nullptr.
    RenderTarget* globalTexture(std::string_view name) const;

private:
    struct MeshEntry;
    struct TextureEntry;
    struct TargetEntry;
    struct ProgramEntry;
    struct DepthEntry;

    const GpuMesh* meshFor(const MeshRenderer& renderer);
    const Texture* textureFor(std::string_view file);
    std::uint32_t materialTexture(std::string_view name);
    // A built-in shape or a region of an image file; none for an empty name or an unreadable file.
    Sprite spriteFor(std::string_view name, Vec4 rect);
    RenderTarget& targetFor(const Camera& camera, Vec2 screenSize);
    RenderTarget& depthTargetFor(const Camera& camera, int width, int height);
    // Each camera that asked for a depth texture gets its target, shared where it can be.
    void giveDepthTextures(Vec2 screenSize);
    // The compiled program of a shader asset; nullptr (said once) when it does not compile.
    const ShaderProgram* programFor(const Shader* shader);
    void addCamera(const Camera& camera, Vec2 screenSize);
    void addSprite(const SpriteRenderer& sprite, const Camera* facing);
    void drawInterface(World& world);
    void warnOnce(std::string_view key, const std::string& message);

    std::unique_ptr<Renderer> renderer_;
    std::filesystem::path dataRoot_ = ".";
    std::vector<std::unique_ptr<MeshEntry>> meshes_;
    std::vector<std::unique_ptr<TextureEntry>> textures_;
    std::vector<std::unique_ptr<TargetEntry>> targets_;
    std::vector<std::unique_ptr<ProgramEntry>> programs_;
    std::vector<std::unique_ptr<DepthEntry>> depthTargets_;
    std::unique_ptr<GpuMesh> spriteQuad_;
    std::vector<std::string> warned_;

    // Per-frame lists, kept for their storage.
    std::vector<CameraView> cameras_;
    std::vector<const Camera*> cameraComponents_;
    std::vector<const MeshRenderer*> meshRenderers_;
    std::vector<const SpriteRenderer*> sprites_;
    std::vector<const ParticleEmitter*> emitters_;
    // The world being drawn, for its published global textures; set at the start of draw().
    World* drawn_ = nullptr;
    std::vector<const WorldText*> worldTexts_;
    std::vector<InterfaceDraw> interface_;
};

}  // namespace qf
