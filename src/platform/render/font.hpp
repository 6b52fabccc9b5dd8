#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/math/vec.hpp"
#include "platform/render/texture.hpp"

namespace qf {

/// Reads one code point from UTF-8 at `pos` and advances `pos`; malformed bytes give U+FFFD.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

/// A TrueType font baked once at a large size into a texture (ASCII 32..126 and Latin-1
/// 160..255); drawing scales the glyph quads, and mipmaps keep small sizes smooth.
class FontAtlas {
public:
    /// Placement of one glyph, in pixels at the baked size; y grows upwards from the baseline.
    struct Glyph {
        Vec2 uvMin, uvMax;    ///< texture coordinates of the glyph's bottom-left and top-right
        Vec2 boxMin, boxMax;  ///< quad corners relative to the pen on the baseline
        float advance = 0;    ///< pen movement after the glyph
    };

    /// Loads and bakes a font file; throws std::runtime_error naming the path and the problem.
    static FontAtlas load(const std::string& ttfPath, float bakePixelHeight = 64.0f);

    /// The glyph for a code point; characters outside the baked ranges show as '?'.
    const Glyph& glyph(char32_t codepoint) const;
    /// Baseline-to-top and baseline-to-bottom distances (descent is negative), at the baked size.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    /// Distance between baselines of consecutive lines, at the baked size.
    float lineHeight() const { return lineHeight_; }
    float bakedSize() const { return bakedSize_; }
    const Texture& texture() const { return texture_; }

    /// Width of the widest line and height of all lines ('\n' separates lines) at `pixelSize`.
    Vec2 measure(std::string_view utf8, float pixelSize) const;
    /// Width of the line starting at byte `pos` (up to '\n' or the end) at the baked size.
    float lineWidth(std::string_view utf8, std::size_t pos) const;

private:
    static constexpr int kFirstAscii = 32, kAsciiCount = 95;     // 32..126
    static constexpr int kFirstLatin1 = 160, kLatin1Count = 96;  // 160..255
    std::array<Glyph, kAsciiCount + kLatin1Count> glyphs_{};
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0, bakedSize_ = 0;
    Texture texture_;
};

}  // namespace qf
