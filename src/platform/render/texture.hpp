#pragma once

#include <cstdint>
#include <string>

#include "platform/math/vec.hpp"
#include "platform/render/image.hpp"

namespace qf {

/// How a texture is sampled.
struct TextureOptions {
    bool smooth = true;    ///< linear filtering, else nearest
    bool mipmaps = false;  ///< build mipmaps (for textures drawn much smaller than their size)
    bool repeat = false;   ///< wrap, else clamp to the edge
};

/// An RGBA8 GL texture; row 0 of GL storage is the bottom of the picture. Move-only; needs the
/// GL context current when made and destroyed.
class Texture {
public:
    Texture() = default;
    /// Uploads `width * height * 4` bytes given top row first (as pictures are stored).
    static Texture fromRgba(int width, int height, const std::uint8_t* rgbaTopDown, TextureOptions options = {});
    /// Loads a PNG (or any format stb_image reads); throws std::runtime_error naming the path.
    static Texture loadPng(const std::string& path, TextureOptions options = {});
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool valid() const { return id_ != 0; }

private:
    std::uint32_t id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

/// A picture for interface images and particles: part of a texture.
struct Sprite {
    std::uint32_t texture = 0;  ///< GL texture name (Texture::id, RenderTarget::colourTexture); 0 = plain colour
    Vec2 uvMin{0, 0};           ///< bottom-left corner in texture coordinates
    Vec2 uvMax{1, 1};           ///< top-right corner

    /// The whole texture.
    static Sprite whole(const Texture& texture) { return Sprite{texture.id()}; }

    /// The sprite covering a rectangle of the texture given in pixels from its bottom-left corner.
    static Sprite fromPixels(const Texture& texture, float x, float y, float width, float height);
};

/// Procedural pictures for the interface and particles.
namespace sprites {
Texture whiteSquare(int size = 8);
/// A disc with a smooth edge filling the square.
Texture circle(int size = 128);
/// A rectangle with rounded corners; `cornerRadius` in pixels of the texture.
Texture roundedRect(int size = 128, float cornerRadius = 24.0f);
/// A dot that fades to transparent towards its rim, for particles.
Texture softDot(int size = 64);
}  // namespace sprites

/// An off-screen colour texture plus a 24-bit depth texture that a camera can draw into.
class RenderTarget {
public:
    /// Throws std::runtime_error when the framebuffer cannot be completed.
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// Changes the size; contents become undefined.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// The colour texture's GL name, for binding it as a shader texture elsewhere.
    std::uint32_t colourTexture() const { return colour_; }
    /// The depth texture's GL name (values 0 near to 1 far, as the projection stores them).
    std::uint32_t depthTexture() const { return depth_; }
    std::uint32_t framebuffer() const { return fbo_; }
    /// The colour texture's contents, top row first.
    Image readPixels() const;

private:
    void release();
    int width_ = 0;
    int height_ = 0;
    std::uint32_t fbo_ = 0;
    std::uint32_t colour_ = 0;
    std::uint32_t depth_ = 0;
};

}  // namespace qf
