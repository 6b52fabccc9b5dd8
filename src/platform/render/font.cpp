/*
 * Bakes a font file into one texture plus a glyph table, then measures UTF-8 text against that
 * table. Loading packs the glyph bitmaps, turns them into a texture and converts each packed
 * rectangle into texture coordinates and a quad around the pen. Measuring decodes the text one
 * code point at a time and adds up glyph advances. Metrics stay at the baked size, and only
 * measure scales them to the size asked for.
 */
#include "platform/render/font.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace qf {

// Needs pos < text.size(), and moves pos by at least one byte, so loops over text end. Bytes C3 A9
// give (3 << 6) | 0x29 = 0xE9.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    constexpr char32_t kBad = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos++);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return kBad;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so it starts the next character: C3 41 reads as
        // U+FFFD, then 'A'.
        if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return kBad;
        cp = (cp << 6) | (byte(pos++) & 0x3F);
    }
    return cp;
}

FontAtlas FontAtlas::load(const std::string& ttfPath, float bakePixelHeight) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) throw std::runtime_error(ttfPath + ": cannot open font file");
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (ttf.empty() || offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
        throw std::runtime_error(ttfPath + ": not a TrueType font");
    }

    FontAtlas font;
    font.bakedSize_ = bakePixelHeight;
    // Em-based scale, to match STBTT_POINT_SIZE in the ranges below; a height-based one would put
    // the line metrics out of step with the glyphs.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, bakePixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    font.ascent_ = ascent * scale;
    font.descent_ = descent * scale;
    // Descent is negative below the baseline, so subtracting it adds its depth.
    font.lineHeight_ = (ascent - descent + gap) * scale;

    stbtt_packedchar packed[kAsciiCount + kLatin1Count];
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = STBTT_POINT_SIZE(bakePixelHeight);
    ranges[0].first_unicode_codepoint_in_range = kFirstAscii;
    ranges[0].num_chars = kAsciiCount;
    ranges[0].chardata_for_range = packed;
    ranges[1].font_size = STBTT_POINT_SIZE(bakePixelHeight);
    ranges[1].first_unicode_codepoint_in_range = kFirstLatin1;
    ranges[1].num_chars = kLatin1Count;
    // Latin-1 follows ASCII in the one array, the same layout glyph() indexes.
    ranges[1].chardata_for_range = packed + kAsciiCount;

    // Grow the atlas until every glyph fits.
    int size = 512;
    std::vector<unsigned char> alpha;
    for (;; size *= 2) {
        if (size > 4096) throw std::runtime_error(ttfPath + ": glyphs do not fit a 4096 atlas");
        // Each attempt starts from a blank bitmap, since a failed one may have left glyphs in it.
        alpha.assign(static_cast<std::size_t>(size) * size, 0);
        stbtt_pack_context pc;
        // Two pixels of padding keep neighbouring glyphs from bleeding into each other when the
        // texture is filtered.
        if (!stbtt_PackBegin(&pc, alpha.data(), size, size, 0, 2, nullptr)) {
            throw std::runtime_error(ttfPath + ": cannot start glyph packing");
        }
        const int ok = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2);
        stbtt_PackEnd(&pc);
        if (ok) break;
    }

    std::vector<std::uint8_t> rgba(alpha.size() * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        // White everywhere, with coverage in alpha alone, so filtering at glyph edges mixes in no
        // dark colour.
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    font.texture_ = Texture::fromRgba(size, size, rgba.data(), {true, true, false});

    // The bitmap is top row first; the texture is stored bottom-up, hence 1 - y.
    const float inv = 1.0f / static_cast<float>(size);
    for (int i = 0; i < kAsciiCount + kLatin1Count; ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph& g = font.glyphs_[i];
        // The bitmap's lower edge y1 becomes the smaller v: in a 512 atlas, y0 = 0 and y1 = 64
        // give v from 0.875 to 1.
        g.uvMin = {p.x0 * inv, 1.0f - p.y1 * inv};
        g.uvMax = {p.x1 * inv, 1.0f - p.y0 * inv};
        // Packed offsets grow downwards, so they swap and change sign: yoff -40 and yoff2 10 give
        // a box from -10 to 40.
        g.boxMin = {p.xoff, -p.yoff2};
        g.boxMax = {p.xoff2, -p.yoff};
        g.advance = p.xadvance;
    }
    return font;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t cp) const {
    if (cp >= kFirstAscii && cp < kFirstAscii + kAsciiCount) return glyphs_[cp - kFirstAscii];
    if (cp >= kFirstLatin1 && cp < kFirstLatin1 + kLatin1Count) {
        // U+00E9 is 233, so it sits at 95 + 73 = 168.
        return glyphs_[kAsciiCount + (cp - kFirstLatin1)];
    }
    return glyphs_['?' - kFirstAscii];
}

float FontAtlas::lineWidth(std::string_view utf8, std::size_t pos) const {
    float width = 0;
    while (pos < utf8.size() && utf8[pos] != '\n') width += glyph(decodeUtf8(utf8, pos)).advance;
    return width;
}

Vec2 FontAtlas::measure(std::string_view utf8, float pixelSize) const {
    if (utf8.empty()) return {0, 0};
    const float scale = pixelSize / bakedSize_;
    float widest = 0;
    int lines = 1;
    std::size_t pos = 0;
    for (;;) {
        widest = std::max(widest, lineWidth(utf8, pos));
        pos = utf8.find('\n', pos);
        if (pos == std::string_view::npos) break;
        // Steps past the newline; after a trailing one the next line is empty but still counted,
        // so "a\n" has two lines.
        ++pos;
        ++lines;
    }
    // With ascent 50, descent -14 and line height 70, three lines take 64 + 2 * 70 = 204 baked
    // pixels, or 102 at half the baked size.
    const float height = (ascent_ - descent_) + (lines - 1) * lineHeight_;
    return {widest * scale, height * scale};
}

}  // namespace qf
