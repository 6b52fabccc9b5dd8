// The renderer's interface pass: rectangles, fills and text laid out into streamed vertices,
// batched by texture and clip, and drawn over the scene picture on the screen.
#include "platform/render/renderer.hpp"

#include "platform/render/gl.hpp"

#include <algorithm>
#include <cmath>

#include "platform/math/fmath.hpp"

namespace qf {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

// Argument order follows StreamVertex's members (position, texture coordinates, colour), because
// the braces fill them by position; reordering that struct silently mixes them up.
void Renderer::pushVertex(std::vector<StreamVertex>& out, float x, float y, float z, float u, float v, Color c) {
    out.push_back({x, y, z, u, v, c.r, c.g, c.b, c.a});
}

// Turns the vertices from `first` to the end of uiVertices_ into a batch. The caller notes the
// vector's size before pushing and passes it here: noted at 12 with 18 now stored gives a count of
// 6.
void Renderer::addInterfaceVertices(std::uint32_t texture, std::uint32_t first) {
    const std::uint32_t count = static_cast<std::uint32_t>(uiVertices_.size()) - first;
    if (count == 0) return;
    // Untextured shapes take the white square's name, which drawInterface() compares against to
    // pick the plain program.
    const std::uint32_t tex = texture != 0 ? texture : white_.id();
    // The rectangles matter only when both sides are clipped, so a leftover clip_ does not split
    // unclipped batches.
    auto sameClip = [this](const Batch& b) {
        if (b.clipped != clipping_) return false;
        return !b.clipped || (b.clip.x == clip_.x && b.clip.y == clip_.y && b.clip.width == clip_.width &&
                              b.clip.height == clip_.height);
    };
    // Only the last batch may grow, and only if its range ends where the new one starts. Searching
    // further back would save draws but change which shape lies on top, since batches are drawn in
    // call order.
    if (!uiBatches_.empty() && uiBatches_.back().texture == tex &&
        uiBatches_.back().first + uiBatches_.back().count == first && sameClip(uiBatches_.back())) {
        uiBatches_.back().count += count;
    } else {
        uiBatches_.push_back({tex, first, count, clipping_, clip_});
    }
}

// Triangle fan over `local` points (quad space: centre at origin, half size at the edges),
// textured by where each point lies in the quad and then rotated and moved into place.
void Renderer::emitFan(const QuadTransform& quad, Color colour, const Sprite& sprite, const Vec2* local, int count) {
    // Must be read before the first emit, as it marks where this shape's vertices begin.
    const std::uint32_t first = static_cast<std::uint32_t>(uiVertices_.size());
    const float angle = quad.rotationDegrees * kDegToRad;
    const float cs = qf::cos(angle), sn = qf::sin(angle);
    const float w = quad.size.x, h = quad.size.y;
    auto emit = [&](Vec2 p) {
        // Maps -w/2..w/2 to 0..1: with w = 100, p.x = -50 gives 0 and p.x = 25 gives 0.75. Because
        // coordinates follow the point, a partly filled image is cropped rather than squeezed. A
        // zero size takes the middle instead of dividing by zero.
        const float fu = w != 0 ? p.x / w + 0.5f : 0.5f;
        const float fv = h != 0 ? p.y / h + 0.5f : 0.5f;
        const float u = sprite.uvMin.x + (sprite.uvMax.x - sprite.uvMin.x) * fu;
        const float v = sprite.uvMin.y + (sprite.uvMax.y - sprite.uvMin.y) * fv;
        pushVertex(uiVertices_, quad.centre.x + p.x * cs - p.y * sn, quad.centre.y + p.x * sn + p.y * cs, 0, u, v,
                   colour);
    };
    // A fan of n points gives n - 2 triangles, each sharing local[0]: four points become six
    // vertices. Fewer than three points emit nothing, and addInterfaceVertices() then adds no
    // batch.
    for (int i = 1; i + 1 < count; ++i) {
        emit(local[0]);
        emit(local[i]);
        emit(local[i + 1]);
    }
    addInterfaceVertices(sprite.texture, first);
}

void Renderer::drawRect(const ScreenRect& rect, Color colour, Sprite sprite, const ImageFill& fill) {
    drawQuad({{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, {rect.width, rect.height}, 0}, colour, sprite,
             fill);
}

// Builds the visible part of the quad as a fan around its own centre and leaves rotation and
// texturing to emitFan(), so fills turn with the quad.
void Renderer::drawQuad(const QuadTransform& quad, Color colour, Sprite sprite, const ImageFill& fill) {
    const float hw = quad.size.x * 0.5f, hh = quad.size.y * 0.5f;
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (fill.mode != FillMode::None && amount <= 0.0f) return;
    // A fully transparent quad changes no pixel but would still be blended over its whole area
    // (faded panels and captions cover much of the screen).
    if (!(colour.a > 0.0f)) return;

    // The radial case needs the most room: centre, start, up to four corners and end, seven points
    // in all.
    Vec2 pts[8];
    int n = 0;
    // A complete fill takes the plain rectangle whatever its mode, so the radial branch below sees
    // sweeps under 360 degrees only.
    if (fill.mode == FillMode::None || amount >= 1.0f) {
        pts[0] = {-hw, -hh}, pts[1] = {hw, -hh}, pts[2] = {hw, hh}, pts[3] = {-hw, hh};
        n = 4;
    } else if (fill.mode == FillMode::Horizontal || fill.mode == FillMode::Vertical) {
        float x0 = -hw, x1 = hw, y0 = -hh, y1 = hh;
        // The edge opposite the origin moves. With a width of 100 and an amount of 0.25, Right
        // keeps x from 25 to 50 and Left keeps -50 to -25. An origin of the other axis counts as
        // Left or Bottom here.
        if (fill.mode == FillMode::Horizontal) {
            if (fill.origin == FillOrigin::Right)
                x0 = hw - 2 * hw * amount;
            else
                x1 = -hw + 2 * hw * amount;
        } else {
            if (fill.origin == FillOrigin::Top)
                y0 = hh - 2 * hh * amount;
            else
                y1 = -hh + 2 * hh * amount;
        }
        pts[0] = {x0, y0}, pts[1] = {x1, y0}, pts[2] = {x1, y1}, pts[3] = {x0, y1};
        n = 4;
    } else {
        // Radial: a fan from the centre through the rim points at the start angle, every corner
        // passed by the sweep, and the end angle; between those the rim is one straight edge.
        float start = 0;
        // Angles are degrees counter-clockwise from the quad's right-hand side.
        switch (fill.origin) {
            case FillOrigin::Right:
                start = 0;
                break;
            case FillOrigin::Top:
                start = 90;
                break;
            case FillOrigin::Left:
                start = 180;
                break;
            case FillOrigin::Bottom:
                start = 270;
                break;
        }
        const float sweep = amount * 360.0f;
        const float dir = fill.clockwise ? -1.0f : 1.0f;
        // Angle of the top right corner, from which the other three follow by symmetry: 45 for a
        // square, about 26.6 for a quad of 200 by 100.
        const float c = qf::atan2(hh, hw) / kDegToRad;
        const float cornerAngles[4] = {c, 180 - c, 180 + c, 360 - c};
        float along[4];
        int corners = 0;
        for (float ca : cornerAngles) {
            // How far the sweep travels before it meets this corner, wrapped into 0..360. For a
            // square filled clockwise from Top by 0.5, start is 90 and sweep 180: the corners at
            // 45, 135, 225 and 315 lie 45, 315, 225 and 135 along, so the two on the right are
            // kept.
            float d = std::fmod(dir * (ca - start), 360.0f);
            if (d < 0) d += 360.0f;
            // Strict on both ends, since a corner exactly at the start or end is already added by
            // the rim() calls for those angles. The distances can arrive out of order (clockwise
            // from Bottom gives 135 before 45), and the fan needs them ascending or its triangles
            // would overlap.
            if (d > 0 && d < sweep) along[corners++] = d;
        }
        // At most four angles: an insertion sort, which also keeps the compiler's bounds checks quiet.
        for (int i = 1; i < corners; ++i)
            for (int j = i; j > 0 && along[j] < along[j - 1]; --j) std::swap(along[j], along[j - 1]);
        // Follows a ray from the centre to whichever edge pair it meets first. With hw = 100 and
        // hh = 50, 0 degrees gives tx = 100 and a huge ty, hence the point (100, 0). The threshold
        // avoids dividing by nearly zero when the ray runs parallel to an edge.
        auto rim = [&](float deg) {
            const float a = deg * kDegToRad;
            const float cx = qf::cos(a), sy = qf::sin(a);
            const float tx = std::abs(cx) > 1e-6f ? hw / std::abs(cx) : 1e30f;
            const float ty = std::abs(sy) > 1e-6f ? hh / std::abs(sy) : 1e30f;
            const float t = std::min(tx, ty);
            return Vec2{cx * t, sy * t};
        };
        pts[n++] = {0, 0};
        pts[n++] = rim(start);
        for (int i = 0; i < corners; ++i) pts[n++] = rim(start + dir * along[i]);
        // Clockwise sweeps wind the triangles the other way round, which is fine because
        // drawInterface() turns face culling off.
        pts[n++] = rim(start + dir * sweep);
    }
    emitFan(quad, colour, sprite, pts, n);
}

// Appends six vertices per visible glyph without clearing `out`, so callers can gather many texts
// in one vector. It works in a y-up space whose unit is that of `size`: pixels for drawText(),
// world units for drawWorldText().
void Renderer::layoutText(std::vector<StreamVertex>& out, std::string_view text, Vec2 position, float size,
                          Color colour, TextAlign align, bool bold, bool snap) const {
    const FontAtlas& f = font(bold);
    const float scale = size / f.bakedSize();
    const Vec2 box = f.measure(text, size);
    // Top edge of the whole block; VAlign::Top needs no change because the anchor is that edge.
    float top = position.y;
    if (align.vertical == VAlign::Middle) top = position.y + box.y * 0.5f;
    if (align.vertical == VAlign::Bottom) top = position.y + box.y;

    std::size_t pos = 0;
    int line = 0;
    // The `<=` gives an empty last line, as after a trailing '\n', its own pass; the increment at
    // the bottom then moves pos beyond the size and ends the loop.
    while (pos <= text.size()) {
        // Font metrics are in baked units, hence the scale. Each line is measured separately so
        // that it is aligned by its own width, not the block's.
        const float width = f.lineWidth(text, pos) * scale;
        float penX = position.x;
        if (align.horizontal == HAlign::Center) penX -= width * 0.5f;
        if (align.horizontal == HAlign::Right) penX -= width;
        // Lines go downwards from the top. With an ascent of 60, a line height of 75 and a scale
        // of 0.5, the baselines lie 30 and 67.5 below it.
        float baseline = top - (f.ascent() + line * f.lineHeight()) * scale;
        // Whole-pixel baselines keep small interface text crisp.
        if (snap) {
            penX = std::round(penX);
            baseline = std::round(baseline);
        }
        while (pos < text.size() && text[pos] != '\n') {
            // Decoding moves pos past the whole character; the loop has no other step forward.
            const FontAtlas::Glyph& g = f.glyph(decodeUtf8(text, pos));
            // Glyphs with an empty box, such as a space, add no quad but still move the pen below.
            if (g.boxMax.x > g.boxMin.x) {
                const float x0 = penX + g.boxMin.x * scale, x1 = penX + g.boxMax.x * scale;
                const float y0 = baseline + g.boxMin.y * scale, y1 = baseline + g.boxMax.y * scale;
                pushVertex(out, x0, y0, 0, g.uvMin.x, g.uvMin.y, colour);
                pushVertex(out, x1, y0, 0, g.uvMax.x, g.uvMin.y, colour);
                pushVertex(out, x1, y1, 0, g.uvMax.x, g.uvMax.y, colour);
                pushVertex(out, x0, y0, 0, g.uvMin.x, g.uvMin.y, colour);
                pushVertex(out, x1, y1, 0, g.uvMax.x, g.uvMax.y, colour);
                pushVertex(out, x0, y1, 0, g.uvMin.x, g.uvMax.y, colour);
            }
            penX += g.advance * scale;
        }
        ++pos;  // past the '\n' (or the end)
        ++line;
    }
}

void Renderer::drawText(std::string_view text, Vec2 position, float pixelSize, Color colour, TextAlign align,
                        bool bold) {
    // Written as a negated comparison so that a NaN alpha is rejected too.
    if (text.empty() || pixelSize <= 0 || !(colour.a > 0.0f)) return;
    const std::uint32_t first = static_cast<std::uint32_t>(uiVertices_.size());
    layoutText(uiVertices_, text, position, pixelSize, colour, align, bold, true);
    // Each font has its own atlas texture, so switching between regular and bold starts a new
    // batch.
    addInterfaceVertices(font(bold).texture().id(), first);
}

// Lays the text out around the origin of its own plane and stores the pose beside it, since
// placing it depends on the camera when it faces one.
void Renderer::drawWorldText(std::string_view text, const Mat4& pose, float size, Color colour, TextAlign align,
                             bool bold, int layer, bool facesCamera, Color outline, float outlineWidth) {
    if (text.empty() || !(size > 0)) return;
    const auto first = static_cast<std::uint32_t>(worldGlyphs_.size());
    // With a size of 2 and an outlineWidth of 0.05, d is 0.1 and e about 0.0707, so diagonal
    // shifts are as long as straight ones. An outlined text costs nine times the vertices of a
    // plain one.
    if (outline.a > 0 && outlineWidth > 0) {
        // The glyphs shifted eight ways in the outline's colour, under the glyphs themselves.
        const float d = outlineWidth * size, e = d * 0.7071f;
        const Vec2 shifts[] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (const Vec2 shift : shifts) layoutText(worldGlyphs_, text, shift, size, outline, align, bold, false);
    }
    // Comes after the outline because the run is stored in this order and the later glyphs cover
    // the earlier ones. No snapping: rounding world units would displace the letters.
    layoutText(worldGlyphs_, text, {0, 0}, size, colour, align, bold, false);
    const auto count = static_cast<std::uint32_t>(worldGlyphs_.size()) - first;
    // Text of spaces alone produces no vertices and so no run. The run holds indices rather than
    // pointers, which stay valid when worldGlyphs_ grows.
    if (count > 0) worldTexts_.push_back({font(bold).texture().id(), first, count, pose, layer, facesCamera});
}

Vec2 Renderer::measureText(std::string_view text, float pixelSize, bool bold) const {
    return font(bold).measure(text, pixelSize);
}

void Renderer::drawScenePicture(int screenWidth, int screenHeight) {
    // A quad rather than a framebuffer blit: a blit may not write a multisampled screen.
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    const Color c{1, 1, 1, 1};
    picture_.clear();
    const float corners[6][2] = {{0, 0}, {w, 0}, {w, h}, {0, 0}, {w, h}, {0, h}};
    // Dividing by the screen size gives 0 or 1 at each corner, so the whole picture is stretched
    // over the screen whatever its own resolution.
    for (const auto& [x, y] : corners) pushVertex(picture_, x, y, 0, x / w, y / h, c);
    uploadStream(picture_);
    const Mat4 proj = Mat4::ortho(0, w, 0, h, -1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, display_.screenFramebuffer());
    glViewport(0, 0, screenWidth, screenHeight);
    // Scissor, depth test, culling and blending could each drop or mix pixels of the quad, and
    // this draw has to replace the entire screen.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glUseProgram(flatProgram_);
    glUniformMatrix4fv(flat_.matrix, 1, GL_FALSE, proj.m);
    glUniform1i(flat_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scenePicture_->colourTexture());
    glBindVertexArray(streamVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls_;
    glBindVertexArray(0);
    // Clearing the depth buffer obeys this mask, so leaving it off would make later depth clears
    // do nothing.
    glDepthMask(GL_TRUE);
}

void Renderer::drawInterface(int screenWidth, int screenHeight) {
    if (uiBatches_.empty() || screenWidth <= 0 || screenHeight <= 0) return;
    uploadStream(uiVertices_);
    // One unit is one pixel with the origin at the bottom left, matching the coordinates the draw
    // calls were given.
    const Mat4 proj = Mat4::ortho(0, static_cast<float>(screenWidth), 0, static_cast<float>(screenHeight), -1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, display_.screenFramebuffer());
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up: 0.5 over 0.5 gives 0.75, where
    // GL_SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(plainProgram_);
    // Uniforms belong to a program, so both get the matrix before the loop switches between them.
    // The flat program is set last because the loop starts with `plain` false.
    glUniformMatrix4fv(plainMatrix_, 1, GL_FALSE, proj.m);
    glUseProgram(flatProgram_);
    glUniformMatrix4fv(flat_.matrix, 1, GL_FALSE, proj.m);
    glUniform1i(flat_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(streamVao_);
    // Panels and the faded pages over the whole screen are plain colour: sampling the white
    // square for them is most of what they cost a software rasteriser.
    bool plain = false;
    // With the depth test off, batch order alone decides what lies on top.
    for (const Batch& b : uiBatches_) {
        if ((b.texture == white_.id()) != plain) {
            plain = !plain;
            glUseProgram(plain ? plainProgram_ : flatProgram_);
        }
        if (b.clipped) {
            // Whole pixels that cover the rectangle's inside; an empty one draws nothing.
            const int x0 = static_cast<int>(std::ceil(b.clip.x - 0.5f)),
                      y0 = static_cast<int>(std::ceil(b.clip.y - 0.5f));
            // A pixel counts when its centre is inside: x = 10.4 and width 20 give pixels 10 up to
            // but not including 30. Rectangles that share an edge therefore neither overlap nor
            // leave a gap.
            const int x1 = static_cast<int>(std::ceil(b.clip.x + b.clip.width - 0.5f));
            const int y1 = static_cast<int>(std::ceil(b.clip.y + b.clip.height - 0.5f));
            glEnable(GL_SCISSOR_TEST);
            // A negative size is a GL error that would leave the previous scissor in force, hence
            // the floor of 0.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++drawCalls_;
    }
    // The scissor also limits glClear, so it must not stay on for whatever is drawn next.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace qf
