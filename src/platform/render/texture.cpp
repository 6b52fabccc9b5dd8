/*
 * Creates and owns the GL textures and off-screen framebuffers that the renderer draws with. PNG
 * files and the procedural sprites both end up as RGBA bytes, top row first, in Texture::fromRgba,
 * which flips them to GL's bottom-up order, uploads them and optionally adds mipmaps. Texture and
 * RenderTarget delete their GL names in their destructors, and a name of 0 means there is nothing
 * to delete. These operations use the current GL context, and the ones that build textures leave
 * GL_TEXTURE_2D unbound on the active unit.
 */
#include "platform/render/texture.hpp"

#include "platform/kits/regular_file.hpp"
#include "platform/render/gl.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "platform/math/fmath.hpp"
#include "platform/render/gl.hpp"

namespace qf {

namespace {

// Builds the mipmap chain on the CPU: the result is the same on every driver, and Mesa's
// glGenerateMipmap leaks a little memory at exit, which would hide real leaks from the sanitizer.
// Colours are averaged weighted by alpha so transparent texels do not darken the edges.
void uploadMipmaps(int width, int height, std::vector<std::uint8_t> level) {
    // Writes into whichever texture is bound, so it runs between the bind and unbind in fromRgba,
    // after level 0 is uploaded. Sizes halve, rounding down but never below 1, until both are 1:
    // 8x2 gives 4x1, 2x1 and 1x1. A mipmapping filter needs the whole chain down to 1x1.
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
        std::vector<std::uint8_t> next(static_cast<std::size_t>(w) * h * 4);
        // In whole numbers: exact, and several times quicker where floats are slow (the page).
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned rgb[3] = {0, 0, 0}, alpha = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp only matters once a side has shrunk to 1: the second sample
                        // then reads the same texel again instead of running past the edge.
                        const int sx = std::min(x * 2 + dx, width - 1), sy = std::min(y * 2 + dy, height - 1);
                        const std::uint8_t* p = &level[(static_cast<std::size_t>(sy) * width + sx) * 4];
                        for (int c = 0; c < 3; ++c) rgb[c] += unsigned{p[c]} * p[3];
                        alpha += p[3];
                    }
                }
                std::uint8_t* out = &next[(static_cast<std::size_t>(y) * w + x) * 4];
                // Adding half the divisor rounds to nearest. One opaque texel of red 255 beside
                // three clear ones gives rgb 65025 and alpha 255, so red is (130050 + 255) / 510 =
                // 255, undimmed, while the new alpha is (255 + 2) / 4 = 64. Four clear texels have
                // no weight to divide by and become 0.
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<std::uint8_t>(alpha > 0 ? (2 * rgb[c] + alpha) / (2 * alpha) : 0);
                out[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level = std::move(next);
        width = w;
        height = h;
    }
}

}  // namespace

// Flips the rows into a copy, so the caller's pixels are only read and may be freed once this
// returns.
Texture Texture::fromRgba(int width, int height, const std::uint8_t* rgbaTopDown, TextureOptions options) {
    if (width <= 0 || height <= 0 || !rgbaTopDown) {
        throw std::invalid_argument("Texture::fromRgba: needs pixels and a positive size, got " +
                                    std::to_string(width) + "x" + std::to_string(height));
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * height);
    for (int y = 0; y < height; ++y) {
        // In a picture 3 rows high, source row 0 lands in row 2, row 1 stays and row 2 lands in
        // row 0.
        std::memcpy(&bottomUp[(height - 1 - y) * row], rgbaTopDown + y * row, row);
    }
    // From here the local object owns the GL name, so an exception while the mipmaps are built
    // still deletes it.
    Texture t;
    t.width_ = width;
    t.height_ = height;
    glGenTextures(1, &t.id_);
    glBindTexture(GL_TEXTURE_2D, t.id_);
    // Rows are packed with no padding. Under an alignment of 8 set elsewhere, GL would skip 4
    // bytes after each row of odd width and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const GLint mag = options.smooth ? GL_LINEAR : GL_NEAREST;
    GLint min = mag;
    if (options.mipmaps) {
        uploadMipmaps(width, height, std::move(bottomUp));
        // Only chosen once the chain exists: a texture with a mipmap filter but missing levels is
        // incomplete and does not sample as its picture. Magnification never uses mipmaps, so mag
        // stays plain.
        min = options.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    checkGlError("Texture::fromRgba");
    return t;
}

Texture Texture::loadPng(const std::string& path, TextureOptions options) {
    // Read first, so that a FIFO or a device is refused rather than waited on.
    const RegularFileText read = readRegularFile(path, std::size_t{64} << 20, "an image");
    if (!read.ok()) throw std::runtime_error(path + ": cannot load image: " + read.error);
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image expand any PNG to RGBA, which fromRgba expects; channels
    // receives the file's own count and is not needed.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(read.text.data()),
                                            static_cast<int>(read.text.size()), &w, &h, &channels, 4);
    if (!pixels) {
        throw std::runtime_error(path + ": cannot load image: " + stbi_failure_reason());
    }
    // The decoded buffer belongs to stb_image and has no destructor, so it is freed both on
    // success and when fromRgba throws.
    try {
        Texture t = fromRgba(w, h, pixels, options);
        stbi_image_free(pixels);
        return t;
    } catch (...) {
        stbi_image_free(pixels);
        throw;
    }
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

// Zeroing the source makes its destructor skip the delete; otherwise two objects would delete one
// GL name.
Texture::Texture(Texture&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    // Without this check a self-move would delete the texture and then keep its dead name.
    if (this != &other) {
        if (id_) glDeleteTextures(1, &id_);
        id_ = std::exchange(other.id_, 0);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

// In a 64x32 texture, the rectangle at (16, 8) sized 16x8 gives uvMin (0.25, 0.25) and uvMax (0.5,
// 0.5). The floor of 1 keeps an empty texture, whose size is 0, from dividing by zero.
Sprite Sprite::fromPixels(const Texture& texture, float x, float y, float width, float height) {
    const float tw = static_cast<float>(std::max(texture.width(), 1));
    const float th = static_cast<float>(std::max(texture.height(), 1));
    return Sprite{texture.id(), {x / tw, y / th}, {(x + width) / tw, (y + height) / th}};
}

namespace sprites {

namespace {

// White pixels whose alpha comes from a coverage function of the pixel centre.
template <typename Coverage>
Texture whiteWithAlpha(int size, Coverage coverage, TextureOptions options = {}) {
    // Checked before the buffer is sized, because a negative size squared would pass as a positive
    // one.
    if (size <= 0) throw std::invalid_argument("sprites: size must be positive");
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Coverage functions may return values outside 0 to 1, as the distance-based ones do;
            // sampling at +0.5 keeps shapes centred.
            const float a = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            // Clear pixels are white as well, so linear filtering across an edge blends in no dark
            // colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return Texture::fromRgba(size, size, px.data(), options);
}

}  // namespace

Texture whiteSquare(int size) {
    return whiteWithAlpha(size, [](float, float) { return 1.0f; });
}

// Coverage is 1 up to r - 0.5 from the centre, 0.5 at r and 0 from r + 0.5 on.
Texture circle(int size) {
    const float r = size * 0.5f;
    // One pixel of smooth edge keeps the rim clean when scaled.
    return whiteWithAlpha(size, [r](float x, float y) { return r - qf::hypot(x - r, y - r) + 0.5f; },
                          {true, true, false});
}

// A radius above half the size is cut to half, which turns the shape into the same disc as
// circle().
Texture roundedRect(int size, float cornerRadius) {
    const float half = size * 0.5f;
    const float rad = std::clamp(cornerRadius, 0.0f, half);
    return whiteWithAlpha(size,
                          [half, rad](float x, float y) {
                              // Signed distance to a rounded box.
                              const float qx = std::abs(x - half) - (half - rad);
                              // With size 128 and radius 24 the straight-sided core reaches 40
                              // from the centre. The corner pixel has qx = qy = 23.5, a distance
                              // of about 33.2, and gets 0.5 - 9.2, clamped to 0. The pixel midway
                              // down the left edge has qx = 23.5 and qy below 0, so it gets 0.5 +
                              // 0.5 = 1.
                              const float qy = std::abs(y - half) - (half - rad);
                              const float outside = qf::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                              const float inside = std::min(std::max(qx, qy), 0.0f);
                              return 0.5f - (outside + inside - rad);
                          },
                          {true, true, false});
}

Texture softDot(int size) {
    const float r = size * 0.5f;
    return whiteWithAlpha(size,
                          [r](float x, float y) {
                              // t falls from 1 at the centre to 0 at the rim, and the cubic
                              // flattens both ends so no ring shows: t = 0.25 gives about 0.16, t
                              // = 0.5 gives 0.5.
                              const float t = std::clamp(1.0f - qf::hypot(x - r, y - r) / r, 0.0f, 1.0f);
                              return t * t * (3.0f - 2.0f * t);
                          },
                          {true, true, false});
}

}  // namespace sprites

RenderTarget::RenderTarget(int width, int height) { resize(width, height); }

Image RenderTarget::readPixels() const { return readFramebuffer(fbo_, width_, height_); }

RenderTarget::~RenderTarget() { release(); }

// Resetting the names to 0 makes a second call harmless, as when the destructor follows a failed
// resize.
void RenderTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteTextures(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
}

// A bad size is refused before release(), leaving the existing target usable. Otherwise the GL
// objects are replaced, so names taken earlier from colourTexture(), depthTexture() or
// framebuffer() must be fetched again.
void RenderTarget::resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("RenderTarget: size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is not positive");
    }
    release();
    width_ = width;
    height_ = height;
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth in a texture, so that shaders can sample what a camera drew; depth textures are not
    // filterable in OpenGL ES 3.0, hence nearest.
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    // The caller may be in the middle of drawing to another framebuffer, so its binding is saved
    // here and restored before the status is acted on.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // When the constructor called this, the throw means the destructor will not run, so the
        // three objects have to be freed here.
        release();
        throw std::runtime_error("RenderTarget " + std::to_string(width) + "x" + std::to_string(height) +
                                 ": framebuffer incomplete");
    }
    checkGlError("RenderTarget::resize");
}

}  // namespace qf
