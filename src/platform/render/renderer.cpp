/*
 * Queues a frame's meshes, particles, world texts and interface, then draws them through OpenGL.
 * beginFrame empties the queues, the draw methods fill them, and endFrame runs the cameras in
 * order before laying the interface on top. For a camera, items are culled, sorted by depth and
 * merged; opaque ones go first, then transparent ones, texts and particles. The queues stay
 * unchanged between cameras, so one submission serves several views. GL state is shared by these
 * steps, and several rely on what an earlier one left set.
 */
#include "platform/render/renderer.hpp"

#include "platform/render/gl.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/math/fmath.hpp"
#include "platform/render/material.hpp"
#include "platform/render/normal_matrix.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/render/shaders.hpp"

namespace qf {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// GL gives -1 for a name the linked program does not use, and the glUniform calls ignore location
// -1. That lets useLitBuild look up and send the whole set even to builds whose defines leave some
// uniforms out.
int uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void setColour3(int loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }

// The view matrix takes world to camera, so its inverse takes camera to world, and the translation
// of that inverse (elements 12 to 14, column-major) is where the camera's origin lands: the eye.
Vec3 cameraPosition(const Mat4& view) {
    const Mat4 inv = view.inverse();
    return {inv.m[12], inv.m[13], inv.m[14]};
}

// Camera right and up in world space are the first two rows of the view rotation.
Vec3 cameraRight(const Mat4& view) { return {view.at(0, 0), view.at(0, 1), view.at(0, 2)}; }
Vec3 cameraUp(const Mat4& view) { return {view.at(1, 0), view.at(1, 1), view.at(1, 2)}; }

// The range test must come before the shift, because shifting a 32-bit value by a negative amount
// or by 32 and more is undefined. With mask 5 (binary 101), layers 0 and 2 show and layer 1 does
// not.
bool layerVisible(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

// The six planes of a camera's view volume in world space, normals pointing in (rows of
// the view-projection added to and taken from its last row).
struct ViewVolume {
    Vec4 planes[6];

    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Written as w +
    // x >= 0 and w - x >= 0, the two halves are planes over the world position, two for each axis,
    // six in all.
    explicit ViewVolume(const Mat4& viewProj) {
        auto row = [&viewProj](int r) {
            return Vec4{viewProj.at(r, 0), viewProj.at(r, 1), viewProj.at(r, 2), viewProj.at(r, 3)};
        };
        const Vec4 w = row(3);
        for (int i = 0; i < 3; ++i) {
            planes[2 * i] = w + row(i);
            planes[2 * i + 1] = w - row(i);
        }
        // Dividing by the normal's length makes the plane equation give a distance in world units,
        // which mayShow needs to compare it with a radius. The fallback {0, 0, 0, 1} gives 1 for
        // any point, so it is never below a negative radius.
        for (Vec4& p : planes) {
            const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            p = n > 0 ? p * (1.0f / n) : Vec4{0, 0, 0, 1};  // a degenerate plane culls nothing
        }
    }

    // False only when the mesh's bounding sphere, placed by the model, lies wholly outside;
    // the slack keeps rounding from dropping an object that touches the edge.
    bool mayShow(const GpuMesh& mesh, const Mat4& model) const {
        const Vec3 c = mesh.boundsCentre();
        const Vec3 centre{model.at(0, 0) * c.x + model.at(0, 1) * c.y + model.at(0, 2) * c.z + model.at(0, 3),
                          model.at(1, 0) * c.x + model.at(1, 1) * c.y + model.at(1, 2) * c.z + model.at(1, 3),
                          model.at(2, 0) * c.x + model.at(2, 1) * c.y + model.at(2, 2) * c.z + model.at(2, 3)};
        // The squared length of a model column is the squared scale along that axis, and the
        // largest one is used so that an uneven scale still fits in the sphere. A radius of 1
        // scaled by (1, 2, 1) gives scale2 = 4 and a radius of 2 * 1.01 + 0.001 = 2.021.
        float scale2 = 0;
        for (int col = 0; col < 3; ++col)
            scale2 = std::max(scale2, model.at(0, col) * model.at(0, col) + model.at(1, col) * model.at(1, col) +
                                          model.at(2, col) * model.at(2, col));
        const float radius = mesh.boundsRadius() * std::sqrt(scale2) * 1.01f + 1e-3f;
        for (const Vec4& p : planes)
            if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius) return false;
        return true;
    }
};

}  // namespace

// Needs a current GL context, as it creates programs, vertex arrays and buffers. The sky and flat
// programs are compiled here; the builds of the lit program wait until useLitBuild first asks for
// one, so unused combinations cost nothing.
Renderer::Renderer(Display& display, const RendererOptions& options)
    : display_(display),
      regularFont_(FontAtlas::load(options.fontPath, options.fontBakeSize)),
      boldFont_(FontAtlas::load(options.boldFontPath, options.fontBakeSize)),
      white_(sprites::whiteSquare()),
      circle_(sprites::circle()),
      rounded_(sprites::roundedRect()),
      softDot_(sprites::softDot()) {
    skyProgram_ = shaders::compileProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    flatProgram_ = shaders::compileProgram("flat", shaders::kFlatVertex, shaders::kFlatFragment);
    plainProgram_ =
        shaders::compileProgramWith("plain", shaders::kFlatVertex, shaders::kFlatFragment, "#define PLAIN\n");
    sky_ = {uniform(skyProgram_, "uInvViewProj"), uniform(skyProgram_, "uTop"), uniform(skyProgram_, "uHorizon"),
            uniform(skyProgram_, "uBottom")};
    flat_ = {uniform(flatProgram_, "uMatrix"), uniform(flatProgram_, "uTexture")};
    plainMatrix_ = uniform(plainProgram_, "uMatrix");

    // The sky is drawn without vertex attributes, yet a core profile still wants a vertex array
    // bound for a draw, hence one with nothing in it.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    // StreamVertex must stay nine tightly packed floats in this order: position (3), texture
    // coordinates (2), colour (4), at byte offsets 0, 12 and 20. The vertex array remembers these
    // pointers and the buffer, so later draws only bind the array.
    const GLsizei stride = sizeof(StreamVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // Items merged per look, laid out as the meshes are.
    glGenVertexArrays(1, &mergedVao_);
    glGenBuffers(1, &mergedVbo_);
    glGenBuffers(1, &mergedIbo_);
    glBindVertexArray(mergedVao_);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVbo_);
    // The index buffer binding is part of the vertex array's own state, so this must happen while
    // mergedVao_ is bound. Drawing a merged group then needs no further buffer binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo_);
    // Floats per attribute, for locations 0 to 3. The running offset puts them at floats 0, 3, 6
    // and 8 of a vertex, which has to match the layout the meshes use, since the same lit program
    // reads both.
    const GLint sizes[] = {3, 3, 2, 3};
    std::size_t offset = 0;
    for (GLuint loc = 0; loc < 4; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, sizes[loc], GL_FLOAT, GL_FALSE, GpuMesh::kFloatsPerVertex * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[loc]);
    }
    glBindVertexArray(0);

    // Room set aside up front so that ordinary frames do not reallocate while queuing; 6 * 512
    // vertices hold 512 quads of two triangles. The vectors still grow past this when a frame
    // needs more.
    items_.reserve(256);
    sorted_.reserve(256);
    uiVertices_.reserve(6 * 512);
    uiBatches_.reserve(64);
    checkGlError("Renderer set-up");
}

// The context must still be current here. Lit builds are made on demand, so a program of 0 marks
// one that was never compiled and has nothing to delete.
Renderer::~Renderer() {
    for (const LitBuild& b : litBuilds_)
        if (b.program) glDeleteProgram(b.program);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(flatProgram_);
    glDeleteProgram(plainProgram_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &streamVao_);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteVertexArrays(1, &mergedVao_);
    glDeleteBuffers(1, &mergedVbo_);
    glDeleteBuffers(1, &mergedIbo_);
}

Sprite Renderer::sprite(BuiltinSprite which) const {
    switch (which) {
        case BuiltinSprite::WhiteSquare:
            return Sprite::whole(white_);
        case BuiltinSprite::Circle:
            return Sprite::whole(circle_);
        case BuiltinSprite::RoundedRect:
            return Sprite::whole(rounded_);
        case BuiltinSprite::SoftDot:
            return Sprite::whole(softDot_);
    }
    // Reached only by a value outside the enumerators, for instance one cast from an integer; it
    // gets the white square.
    return Sprite::whole(white_);
}

// Must run before the frame's first draw call, since it drops whatever is queued. Particles and
// their runs are cleared together because runs refer to particles by position. Clearing keeps the
// vectors' capacity, so a steady load stops allocating. The scene scale ends up between 0.25 and
// 1: a setting of 0.1 becomes 0.25 and 2 becomes 1.
void Renderer::beginFrame(const Environment& environment) {
    environment_ = environment;
    items_.clear();
    particles_.clear();
    particleRuns_.clear();
    uiVertices_.clear();
    uiBatches_.clear();
    clipping_ = false;
    worldGlyphs_.clear();
    worldTexts_.clear();
    // Read once, so that a frame's cameras, depth textures and picture agree on it.
    sceneScale_ = std::clamp(display_.sceneScale(), 0.25f, 1.0f);
}

// The rectangle is copied, so the caller's may go out of scope at once. Null turns clipping off
// and leaves the old rectangle in clip_, which then means nothing until clipping_ is set again.
void Renderer::setInterfaceClip(const ScreenRect* clip) {
    clipping_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

// The item is copied but the mesh, program and source it points to are not, so they have to live
// until endFrame has drawn them. Dropping null and empty meshes here lets drawItems dereference
// the mesh without a check.
void Renderer::draw(const DrawItem& item) {
    if (item.mesh == nullptr || item.mesh->empty()) return;
    items_.push_back(item);
}

// Six vertices per particle, as pushParticleQuads writes two triangles for each: 1000 particles
// reserve 6000 vertices. The vertex list is rebuilt for each camera, so the number of cameras does
// not multiply it.
void Renderer::reserveParticles(std::size_t count) {
    if (particles_.capacity() < count) particles_.reserve(count);
    if (particleVertices_.capacity() < count * 6) particleVertices_.reserve(count * 6);
}

void Renderer::drawParticles(std::span<const Particle> particles, ParticleBlend blend, int layer) {
    ParticleStyle style;
    style.blend = blend;
    style.layer = layer;
    drawParticles(particles, style);
}

void Renderer::drawParticles(std::span<const Particle> particles, const ParticleStyle& style) {
    if (particles.empty()) return;
    // The run has to be recorded before the particles are appended, because its start is the
    // current size. With 100 already queued, adding 20 gives a run with first 100 and count 20.
    particleRuns_.push_back(
        {static_cast<std::uint32_t>(particles_.size()), static_cast<std::uint32_t>(particles.size()), style});
    particles_.insert(particles_.end(), particles.begin(), particles.end());
}

// ---- frame ----

void Renderer::uploadStream(const std::vector<StreamVertex>& vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    const std::size_t bytes = vertices.size() * sizeof(StreamVertex);
    // Storage grows at least twofold, so a slowly rising load does not reallocate at each step:
    // with 1000 bytes held, a need of 1200 allocates 2000. It never shrinks.
    if (bytes > streamCapacity_) {
        streamCapacity_ = std::max(bytes, streamCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) {
        // Each upload starts at offset 0 and replaces the last one. Draws already issued keep the
        // earlier data, as GL behaves as if commands ran in order, so a camera's texts and
        // particles can share this buffer one after the other.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    }
}

void Renderer::endFrame(std::span<const CameraView> cameras) {
    drawCalls_ = 0;
    int screenW = 0, screenH = 0;
    display_.drawableSize(screenW, screenH);

    // Sorting indices leaves the caller's span untouched. Cameras with orders 1, 0, 0 are drawn as
    // 1, 2, 0: the lower order first, and equal orders as they were passed in.
    cameraOrder_.clear();
    for (std::uint32_t i = 0; i < cameras.size(); ++i) cameraOrder_.push_back(i);
    // std::sort with the index as tie-break: stable_sort would allocate a buffer every frame.
    std::sort(cameraOrder_.begin(), cameraOrder_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return cameras[a].order != cameras[b].order ? cameras[a].order < cameras[b].order : a < b;
    });
    sceneFramebuffer_ = display_.screenFramebuffer();
    sceneWidth_ = screenW;
    sceneHeight_ = screenH;
    // Below full scale the scene goes into a picture of its own, which is then drawn to the
    // screen. A window with no area takes the direct path instead of making an empty target.
    const bool scaled = sceneScale_ < 1 && screenW > 0 && screenH > 0;
    if (scaled) {
        // A 1280 by 720 screen at scale 0.5 gives a 640 by 360 picture. The floor of 1 keeps a
        // very thin window from rounding to a size of zero. The picture is kept between frames and
        // resized only when these numbers change.
        sceneWidth_ = std::max(1, static_cast<int>(std::lround(screenW * sceneScale_)));
        sceneHeight_ = std::max(1, static_cast<int>(std::lround(screenH * sceneScale_)));
        if (!scenePicture_)
            scenePicture_ = std::make_unique<RenderTarget>(sceneWidth_, sceneHeight_);
        else if (scenePicture_->width() != sceneWidth_ || scenePicture_->height() != sceneHeight_)
            scenePicture_->resize(sceneWidth_, sceneHeight_);
        sceneFramebuffer_ = scenePicture_->framebuffer();
    } else {
        scenePicture_.reset();
    }
    // renderCamera sets this when a camera draws to the screen rather than to its own target. If
    // none does, the scene picture holds nothing from this frame and is not copied. The interface
    // follows the copy, so it is drawn with the full screen size whatever the scene scale.
    sceneDrawn_ = false;
    for (std::uint32_t i : cameraOrder_) renderCamera(cameras[i]);
    if (scaled && sceneDrawn_) drawScenePicture(screenW, screenH);

    drawInterface(screenW, screenH);
    glBindFramebuffer(GL_FRAMEBUFFER, display_.screenFramebuffer());
    checkGlError("Renderer::endFrame");
}

// The camera's opaque depth into its depth target, for shaders that compare against it.
void Renderer::drawDepth(const CameraView& camera) {
    RenderTarget& t = *camera.depthTarget;
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer());
    // Covers the whole depth target, whatever part of the picture the camera's viewport takes.
    // Scissoring must be off and depth writes on for the clear below, as glClear obeys both.
    glViewport(0, 0, t.width(), t.height());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    // The copy has no depth target, so a shader that reads the depth texture gets the white
    // fallback from useProgram rather than the texture being written. Without the replacement,
    // items are drawn with their own programs and are not filtered by render type.
    CameraView depthOnly = camera;
    depthOnly.depthTarget = nullptr;
    depthOnly.replacement = nullptr;
    drawItems(depthOnly, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Renderer::renderCamera(const CameraView& camera) {
    // Has to come first: drawDepth binds another framebuffer and changes the viewport and scissor,
    // all of which are set again below. A camera marked depthReady keeps what its target already
    // holds.
    if (camera.depthTarget && !camera.depthReady) drawDepth(camera);
    const GLuint fbo = camera.target ? camera.target->framebuffer() : sceneFramebuffer_;
    const int tw = camera.target ? camera.target->width() : sceneWidth_;
    const int th = camera.target ? camera.target->height() : sceneHeight_;
    if (!camera.target) sceneDrawn_ = true;
    // The viewport is given in fractions of the target. On a target 1280 wide, x 0.5 and width 0.5
    // give a left edge of 640 and a width of 640 pixels. A camera that rounds to no pixels is
    // skipped.
    const int vx = static_cast<int>(std::lround(camera.viewport.x * tw));
    const int vy = static_cast<int>(std::lround(camera.viewport.y * th));
    const int vw = static_cast<int>(std::lround(camera.viewport.width * tw));
    const int vh = static_cast<int>(std::lround(camera.viewport.height * th));
    if (vw <= 0 || vh <= 0) return;
    cameraPixels_ = {static_cast<float>(vw), static_cast<float>(vh)};

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(vx, vy, vw, vh);
    // The scissor keeps clears inside a camera that covers only part of the target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // Clears respect the write masks, so a mask left off by earlier drawing would leave old depth
    // or colour in place.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield clearBits = GL_DEPTH_BUFFER_BIT;
    // The sky belongs to lit cameras only. In another mode a camera that asks for it is cleared to
    // its plain colour, because sky is then false.
    const bool sky = camera.clearColourBuffer && camera.clearToSky && camera.mode == ShadingMode::Lit;
    if (camera.clearColourBuffer && !sky) {
        glClearColor(camera.clear.r, camera.clear.g, camera.clear.b, camera.clear.a);
        clearBits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clearBits);
    // On a CPU rasteriser every pixel shaded costs: behind the opaque items the sky shades only
    // what they leave uncovered. An opaque shader asset that writes no depth would be painted
    // over, so with one in the frame the sky goes first; blended items come after it either way.
    const bool skyBehind =
        sky && !camera.replacement && std::none_of(items_.begin(), items_.end(), [](const DrawItem& i) {
            return i.program && !i.transparent && !i.program->depthWrite();
        });
    if (sky && !skyBehind) drawSky(camera, false);
    if (skyBehind) glDisable(GL_CULL_FACE);  // the state the opaque items found after the sky

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);  // left-handed world, clockwise front faces
    drawItems(camera, false);
    if (skyBehind) drawSky(camera, true);
    // A replacement shader gets both passes but no texts or particles, as those are not drawn with
    // it. Without one, a camera that is not lit stops after the opaque items.
    if (camera.replacement) {
        drawItems(camera, true);
    } else if (camera.mode == ShadingMode::Lit) {
        drawItems(camera, true);
        drawCameraWorldTexts(camera);
        drawCameraParticles(camera);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// With the view's translation removed, the inverse turns a clip-space position into a direction
// from the eye, so the sky turns with the camera but does not shift as it moves.
void Renderer::drawSky(const CameraView& camera, bool behindScene) {
    Mat4 rotationOnly = camera.view;
    rotationOnly.m[12] = rotationOnly.m[13] = rotationOnly.m[14] = 0;
    const Mat4 inv = (camera.proj * rotationOnly).inverse();
    // On the far plane: where anything was drawn the depth test keeps it.
    if (behindScene) {
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal is needed because the sky's depth equals the cleared depth of 1 where
        // nothing was drawn; a plain less-than test would reject it there too.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
    setColour3(sky_.top, environment_.sky.top);
    setColour3(sky_.horizon, environment_.sky.horizon);
    setColour3(sky_.bottom, environment_.sky.bottom);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    // The depth test itself is not switched back on here. After a sky drawn first, renderCamera
    // enables it before the items.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Draws one half of the queue for a camera, opaque or transparent: cull, sort, merge, then send.
// The depth pass and the normal pass both come through here, so anything specific to one of them
// has to come from the camera passed in.
void Renderer::drawItems(const CameraView& camera, bool transparent) {
    sorted_.clear();
    const Mat4 viewProj = camera.proj * camera.view;
    // Most of a level lies behind the camera or past its far plane; each draw call costs far
    // more than this test, above all on a software renderer.
    const ViewVolume volume(viewProj);
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const DrawItem& item = items_[i];
        if (item.transparent != transparent || !layerVisible(camera.layerMask, item.layer)) continue;
        if (!volume.mayShow(*item.mesh, item.model)) continue;
        const Mat4& v = camera.view;
        const float tx = item.model.m[12], ty = item.model.m[13], tz = item.model.m[14];
        // The third row of the view matrix gives the distance along the view direction, measured
        // at the model's origin and not at the centre of its bounds. Items at 2, 5 and 9 draw in
        // that order when opaque and as 9, 5, 2 when transparent.
        const float depth = v.at(2, 0) * tx + v.at(2, 1) * ty + v.at(2, 2) * tz + v.at(2, 3);
        sorted_.push_back({depth, i});
    }
    if (sorted_.empty()) return;
    // Opaque front to back saves shading hidden pixels; transparent back to front blends right.
    std::sort(sorted_.begin(), sorted_.end(), [transparent](const SortEntry& a, const SortEntry& b) {
        if (a.depth != b.depth) return transparent ? a.depth > b.depth : a.depth < b.depth;
        // Equal depths fall back to the order of submission, so the result does not vary between
        // frames with the way std::sort happens to place ties.
        return a.index < b.index;
    });

    // Must follow the sort, because groupOf_ is read below by position in sorted_, not by index in
    // items_.
    mergeItems(camera, transparent);

    // The lit program with the camera, and this pass's blending and depth writes.
    auto startLitPass = [&] {
        setLitCameraUniforms(camera);
        if (transparent) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target's alpha builds up as coverage: 0.5
            // drawn over 0.25 gives 0.5 + 0.25 * 0.5 = 0.625. Using the source alpha for both
            // would give 0.375.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    };
    startLitPass();
    const ShaderProgram* current = nullptr;  // nullptr: a build of the lit program is in use

    // Neighbouring items mostly share their material and mesh: state that has not changed is
    // not sent again (every GL call crosses into the browser's GPU process). Values compare
    // exactly, so the picture is the same as sending everything. Uniforms belong to a program,
    // so each build of the mesh program has its own record; the rest is the context's.
    struct SentUniforms {
        std::array<float, 4> baseColor, uv;
        std::array<float, 3> emission;
        float blend;
        // The other fields start without a value, so this flag makes the first comparison count as
        // a change instead of reading them. It is also how the record is thrown away after another
        // program has run.
        bool first = true;
    } sentTo[kLitBuilds];
    struct {
        int doubleSided;
        std::uint32_t texture, vertexArray;
        bool first = true;
    } sentGl;
    unsigned build = kLitBuilds;  // none in use yet
    auto changed = [](bool first, auto& last, const auto& now) {
        if (!first && last == now) return false;
        last = now;
        return true;
    };
    glCullFace(GL_BACK);
    static const Mat4 kIdentity = Mat4::identity();
    for (std::size_t k = 0; k < sorted_.size(); ++k) {
        const DrawItem& item = items_[sorted_[k].index];
        // A merged group is drawn whole where its first item in the sorted order comes.
        const MergeGroup* group = groupOf_[k] == kAlone ? nullptr : &groups_[groupOf_[k]];
        if (group && group->drawn) continue;
        const ShaderProgram* program = item.program;
        if (camera.replacement) {
            if (item.renderType != camera.replacementType) continue;
            program = camera.replacement;
        }
        // A shader asset brings its own blending, depth writes and uniforms, so such items are
        // sent in full and bypass the records above. Setting current tells the next lit item that
        // the state has to be restored.
        if (program) {
            useProgram(*program, camera, &item.model, item.source);
            if (!program->doubleSided() && !item.material.doubleSided) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            current = program;
            glBindVertexArray(item.mesh->vertexArray());
            glDrawElements(GL_TRIANGLES, item.mesh->indexCount(), GL_UNSIGNED_INT, nullptr);
            ++drawCalls_;
            continue;
        }
        if (current) {
            // Back from a shader asset's program to the lit one and this pass's state.
            startLitPass();
            // Without this, a lit item with the same key as the last one would skip useLitBuild,
            // and with it the glUseProgram call, and would be drawn by the shader asset's program.
            build = kLitBuilds;
            current = nullptr;
            // The other program left its own state: send everything again.
            for (SentUniforms& sent : sentTo) sent.first = true;
            sentGl.first = true;
        }
        const MaterialParams& mat = item.material;
        const unsigned wanted = litKey(item, camera.mode);
        // useLitBuild also makes the program current, which must happen before the uniforms below,
        // as glUniform calls write to the program in use. Sorting is by depth and not by key, so
        // builds may alternate.
        const LitUniforms& u = wanted == build ? litBuilds_[build].u : useLitBuild(wanted).u;
        build = wanted;
        SentUniforms& sent = sentTo[build];
        // A merged group is drawn with the identity, so its vertices have to be in world space
        // already. Single items carry their own matrix, which is sent without comparison because
        // it usually differs from the last.
        const Mat4& model = group ? kIdentity : item.model;
        float nm[9];
        normalMatrix(model, nm);
        glUniformMatrix4fv(u.model, 1, GL_FALSE, model.m);
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, nm);
        // Weights run from 0 to 100 and the shader gets 0 to 1: 35 becomes 0.35 and 250 is held at
        // 1. A mesh without a blend shape gets 0 whatever weight the item carries.
        const float blend = item.mesh->hasBlendShape() ? std::clamp(item.blendWeight, 0.0f, 100.0f) / 100.0f : 0.0f;
        if (changed(sent.first, sent.blend, blend)) glUniform1f(u.blend, blend);
        const Color& c = mat.baseColor;
        if (changed(sent.first, sent.baseColor, std::array<float, 4>{c.r, c.g, c.b, c.a}))
            glUniform4f(u.baseColor, c.r, c.g, c.b, c.a);
        if (changed(sent.first, sent.emission, std::array<float, 3>{mat.emission.r, mat.emission.g, mat.emission.b}))
            setColour3(u.emission, mat.emission);
        const std::array<float, 4> uv{mat.textureScale.x, mat.textureScale.y, mat.textureOffset.x, mat.textureOffset.y};
        if (changed(sent.first, sent.uv, uv)) glUniform4f(u.uvTransform, uv[0], uv[1], uv[2], uv[3]);
        sent.first = false;
        const std::uint32_t texture = mat.texture != 0 ? mat.texture : white_.id();
        if (changed(sentGl.first, sentGl.texture, texture)) glBindTexture(GL_TEXTURE_2D, texture);
        if (changed(sentGl.first, sentGl.doubleSided, mat.doubleSided ? 1 : 0)) {
            if (mat.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        const std::uint32_t vertexArray = group ? mergedVao_ : item.mesh->vertexArray();
        if (changed(sentGl.first, sentGl.vertexArray, vertexArray)) glBindVertexArray(vertexArray);
        sentGl.first = false;
        if (group) {
            // Marked through the array because group points to const. Later members of the group
            // then skip at the top of the loop. The draw takes a byte offset into the index
            // buffer: a first index of 300 means 1200 bytes.
            groups_[groupOf_[k]].drawn = true;
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group->indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(group->firstIndex * sizeof(std::uint32_t)));
        } else {
            glDrawElements(GL_TRIANGLES, item.mesh->indexCount(), GL_UNSIGNED_INT, nullptr);
        }
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
}

// Sends nothing itself; a new pass number makes every build's camera values out of date, and
// useLitBuild sends them on demand. The camera is kept by address, so it must live until the pass
// ends. drawDepth passes a local copy, which the next pass replaces before the pointer is read
// again.
void Renderer::setLitCameraUniforms(const CameraView& camera) {
    // Each build takes the camera when it is next used.
    ++litPass_;
    litCamera_ = &camera;
    glActiveTexture(GL_TEXTURE0);
}

// Picks the smallest shader that gives the right picture. The normals view ignores texture, fog
// and lighting, and an unlit item ignores its shape bits, so those are left out and more items
// share a build. The faceted bit is set only for a flat-shaded item whose mesh is itself faceted.
unsigned Renderer::litKey(const DrawItem& item, ShadingMode mode) const {
    const MaterialParams& material = item.material;
    const unsigned shape = material.flatShading ? 0u : kSmooth;
    if (mode == ShadingMode::Normals) return kNormalsView | shape;
    const unsigned look = (material.texture != 0 ? kTextured : 0u) | (environment_.fog.enabled ? kFog : 0u);
    // Without the lighting the normal is not needed either.
    if (material.unlit) return kUnlit | look;
    return (shape == 0 && item.mesh->faceted() ? kFaceted : shape) | look;
}

// Compiles a build the first time its key turns up and keeps it until the renderer is destroyed,
// so a new combination of features costs a compile in the middle of a frame.
Renderer::LitBuild& Renderer::useLitBuild(unsigned key) {
    LitBuild& b = litBuilds_[key];
    if (b.program == 0) {
        // One define for each bit in the key: kSmooth with kFog yields "#define SMOOTH" and
        // "#define FOG" on separate lines.
        std::string defines;
        for (const auto& [feature, define] :
             {std::pair{kUnlit, "UNLIT"}, std::pair{kSmooth, "SMOOTH"}, std::pair{kTextured, "TEXTURED"},
              std::pair{kFog, "FOG"}, std::pair{kNormalsView, "NORMALS_VIEW"}, std::pair{kFaceted, "FACETED"}})
            if (key & feature) defines += std::string("#define ") + define + "\n";
        const GLuint p =
            shaders::compileProgramWith("mesh", shaders::kLitVertex, shaders::kLitFragment, defines.c_str());
        b.program = p;
        // The names must keep the order of LitUniforms' fields. They are matched by position and
        // are all integers, so a swapped pair would compile without complaint and send values to
        // the wrong uniform.
        b.u = {uniform(p, "uModel"),        uniform(p, "uViewProj"), uniform(p, "uView"),
               uniform(p, "uNormalMatrix"), uniform(p, "uBlend"),    uniform(p, "uCameraPos"),
               uniform(p, "uBaseColor"),    uniform(p, "uEmission"), uniform(p, "uTexture"),
               uniform(p, "uUvTransform"),  uniform(p, "uLightDir"), uniform(p, "uLightColour"),
               uniform(p, "uAmbient"),      uniform(p, "uFogRange"), uniform(p, "uFogColour")};
    }
    glUseProgram(b.program);
    // Uniform values stay with their program, so the camera, light and fog are sent once per build
    // and pass. If two builds alternate over 100 items, that is two uploads, not 100.
    if (b.pass != litPass_ && litCamera_) {
        const CameraView& camera = *litCamera_;
        const Mat4 viewProj = camera.proj * camera.view;
        const Vec3 eye = cameraPosition(camera.view);
        const LightParams& light = environment_.light;
        const Vec3 lightDir = normalized(light.direction);
        const FogSettings& fog = environment_.fog;
        const LitUniforms& u = b.u;
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(u.view, 1, GL_FALSE, camera.view.m);
        glUniform3f(u.cameraPos, eye.x, eye.y, eye.z);
        glUniform3f(u.lightDir, lightDir.x, lightDir.y, lightDir.z);
        setColour3(u.lightColour, light.colour * light.intensity);
        setColour3(u.ambient, light.ambient);
        glUniform2f(u.fogRange, fog.start, fog.end);
        setColour3(u.fogColour, fog.colour);
        glUniform1i(u.texture, 0);
        b.pass = litPass_;
    }
    return b;
}

// Culling is only ever switched off here. Callers that want back faces removed have to enable it
// themselves afterwards, as drawItems does.
void Renderer::applyProgramState(const ShaderProgram& program) {
    switch (program.blend()) {
        case ShaderBlend::Opaque:
            glDisable(GL_BLEND);
            break;
        case ShaderBlend::Alpha:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case ShaderBlend::Additive:
            glEnable(GL_BLEND);
            // Adds the source, weighted by its alpha, to what is there: 0.4 at alpha 0.5 over 0.5
            // gives 0.7. The order of overlapping surfaces does not matter, short of clamping.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
    glDepthMask(program.depthWrite() ? GL_TRUE : GL_FALSE);
    if (program.doubleSided()) glDisable(GL_CULL_FACE);
}

// Fills the uniforms the program reports, by role, and sends them all on every call. A null model
// means the vertices are in world space already, as for particles. A null source leaves material
// values at Vec4{} and looks textures up by the uniform's own name.
void Renderer::useProgram(const ShaderProgram& program, const CameraView& camera, const Mat4* model,
                          const Material* source) {
    glUseProgram(program.id());
    applyProgramState(program);
    const Mat4 identity = Mat4::identity();
    const Mat4& m = model ? *model : identity;
    const LightParams& light = environment_.light;
    const FogSettings& fog = environment_.fog;
    // Each texture uniform takes the next unit, so a program with three of them uses units 1, 2
    // and 3.
    int unit = 1;  // unit 0 stays with the built-in programs
    using R = ShaderProgram::Role;
    for (const ShaderProgram::Uniform& u : program.uniforms()) {
        switch (u.role) {
            case R::Model:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, m.m);
                break;
            case R::ViewProj:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, (camera.proj * camera.view).m);
                break;
            case R::View:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, camera.view.m);
                break;
            case R::Proj:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, camera.proj.m);
                break;
            case R::NormalMatrix: {
                float nm[9];
                normalMatrix(m, nm);
                glUniformMatrix3fv(u.location, 1, GL_FALSE, nm);
                break;
            }
            case R::CameraPos: {
                const Vec3 eye = cameraPosition(camera.view);
                glUniform3f(u.location, eye.x, eye.y, eye.z);
                break;
            }
            case R::Time:
                glUniform1f(u.location, environment_.time);
                break;
            case R::ScreenSize:
                glUniform2f(u.location, cameraPixels_.x, cameraPixels_.y);
                break;
            case R::ClipPlanes:
                glUniform2f(u.location, camera.nearClip, camera.farClip);
                break;
            case R::LightDir: {
                const Vec3 d = normalized(light.direction);
                glUniform3f(u.location, d.x, d.y, d.z);
                break;
            }
            case R::LightColour:
                setColour3(u.location, light.colour * light.intensity);
                break;
            case R::Ambient:
                setColour3(u.location, light.ambient);
                break;
            case R::FogOn:
                glUniform1i(u.location, fog.enabled ? 1 : 0);
                break;
            case R::FogRange:
                glUniform2f(u.location, fog.start, fog.end);
                break;
            case R::FogColour:
                setColour3(u.location, fog.colour);
                break;
            case R::DepthTexture:
            case R::MaterialTexture: {
                std::uint32_t texture = 0;
                if (u.role == R::DepthTexture) {
                    texture = camera.depthTarget ? camera.depthTarget->depthTexture() : 0;
                } else if (textureLookup_) {
                    const std::string_view named = source ? source->textureProperty(u.name) : std::string_view{};
                    // The material may name a texture for this uniform; if it names none, the
                    // uniform's name is the key. A result of 0, or no lookup function, ends in the
                    // white texture, so the sampler always has something bound.
                    texture = textureLookup_(named.empty() ? std::string_view(u.name) : named);
                }
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : white_.id());
                glUniform1i(u.location, unit);
                ++unit;
                break;
            }
            case R::MaterialValue: {
                const Vec4 v = source ? source->getVector(u.name) : Vec4{};
                switch (u.type) {
                    case GL_FLOAT:
                        glUniform1f(u.location, v.x);
                        break;
                    case GL_FLOAT_VEC2:
                        glUniform2f(u.location, v.x, v.y);
                        break;
                    case GL_FLOAT_VEC3:
                        glUniform3f(u.location, v.x, v.y, v.z);
                        break;
                    case GL_FLOAT_VEC4:
                        glUniform4f(u.location, v.x, v.y, v.z, v.w);
                        break;
                    case GL_INT:
                    case GL_BOOL:
                        // The conversion cuts off the fraction: 2.9 is sent as 2, and 0.5 becomes
                        // 0, which a bool uniform reads as false.
                        glUniform1i(u.location, static_cast<int>(v.x));
                        break;
                    default:
                        break;
                }
                break;
            }
        }
    }
    // The built-in programs bind their textures without choosing a unit, so unit 0 has to be
    // active again on return.
    glActiveTexture(GL_TEXTURE0);
}

// Common start for texts and particles, whose vertices are in world space. The caller still has to
// choose the blend function and texture. The depth test stays as renderCamera set it, so opaque
// items hide these quads, while the quads write no depth.
void Renderer::beginStreamDraw(const CameraView& camera, const std::vector<StreamVertex>& vertices) {
    uploadStream(vertices);
    const Mat4 viewProj = camera.proj * camera.view;
    glUseProgram(flatProgram_);
    glUniformMatrix4fv(flat_.matrix, 1, GL_FALSE, viewProj.m);
    glUniform1i(flat_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(streamVao_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
}

// Turns a run into quads that face this camera. Every particle adds exactly six vertices, even one
// that comes out with no area, because drawCameraParticles finds a run's start by counting six per
// particle.
void Renderer::pushParticleQuads(const CameraView& camera, const ParticleRun& run) {
    const Vec3 right = cameraRight(camera.view), up = cameraUp(camera.view);
    const Vec3 eye = cameraPosition(camera.view);
    const ParticleStyle& style = run.style;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
        const Particle& p = particles_[i];
        const Vec3 centre = style.model.transformPoint(p.position);
        Vec3 c[4];
        if (style.stretched) {
            // A particle at rest has no direction to normalise, so it is stretched along forward
            // instead.
            const bool moving = sqrLength(p.velocity) > 1e-12f;
            const Vec3 along = moving ? normalized(p.velocity) : Vec3::forward();
            const Vec3 axis = style.model.transformDirection(along * (p.size.z > 0 ? p.size.z : p.size.y));
            // Perpendicular to both the stretch axis and the line to the eye, so the quad turns
            // about its axis to show its broad side. It is scaled to half the width: 0.2 gives 0.1
            // to either side. Seen end-on the cross product vanishes, and the zero side avoids a
            // division by zero and draws nothing.
            Vec3 side = cross(axis, eye - centre);
            const float sideLength = length(side);
            side = sideLength > 1e-12f ? side * ((style.width > 0 ? style.width : p.size.x) * 0.5f / sideLength)
                                       : right * 0.0f;
            const Vec3 tail = centre - axis * 0.5f, head = centre + axis * 0.5f;
            c[0] = tail - side, c[1] = tail + side, c[2] = head + side, c[3] = head - side;
        } else {
            const Vec3 r = right * (p.size.x * 0.5f), u = up * (p.size.y * 0.5f);
            c[0] = centre - r - u, c[1] = centre + r - u, c[2] = centre + r + u, c[3] = centre - r + u;
        }
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (int k : {0, 1, 2, 0, 2, 3})
            pushVertex(particleVertices_, c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], p.colour);
    }
}

void Renderer::drawCameraParticles(const CameraView& camera) {
    if (particleRuns_.empty()) return;
    // Rebuilt for each camera, as the quads are turned towards its eye. All visible runs go into
    // one upload, and the drawing loop below must apply the same layer test or its offsets would
    // point into another run.
    particleVertices_.clear();
    for (const ParticleRun& run : particleRuns_)
        if (layerVisible(camera.layerMask, run.style.layer)) pushParticleQuads(camera, run);
    if (particleVertices_.empty()) return;
    beginStreamDraw(camera, particleVertices_);
    glBindTexture(GL_TEXTURE_2D, softDot_.id());
    std::uint32_t first = 0;
    for (const ParticleRun& run : particleRuns_) {
        if (!layerVisible(camera.layerMask, run.style.layer)) continue;
        if (run.style.program) {
            useProgram(*run.style.program, camera, nullptr, run.style.source);
            // Quads can come out with either winding, so culling stays off even when the run's
            // program is not double-sided.
            glDisable(GL_CULL_FACE);
        } else {
            // Set again for each run, because an earlier run with its own program may have changed
            // the program, depth writes and blending.
            glUseProgram(flatProgram_);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, softDot_.id());
            if (run.style.blend == ParticleBlend::Additive) {
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(run.count * 6));
        ++drawCalls_;
        // Skipped runs put nothing in the buffer and so do not move the offset. After a visible
        // run of 100 particles the next starts at vertex 600.
        first += run.count * 6;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::drawCameraWorldTexts(const CameraView& camera) {
    if (worldTexts_.empty()) return;
    const Vec3 right = cameraRight(camera.view), up = cameraUp(camera.view);

    // Every visible text into world space for this camera, in one buffer.
    worldTextVertices_.clear();
    for (const WorldTextRun& run : worldTexts_) {
        if (!layerVisible(camera.layerMask, run.layer)) continue;
        const Mat4& m = run.pose;
        const Vec3 origin{m.m[12], m.m[13], m.m[14]};
        // The lengths of the pose's first two columns are its scale in x and y. Text that faces
        // the camera takes its directions from the camera and only position and scale from the
        // pose: with a scale of 2, a glyph corner at x = 3 sits 6 units along the camera's right.
        const float sx = length(Vec3{m.m[0], m.m[1], m.m[2]}), sy = length(Vec3{m.m[4], m.m[5], m.m[6]});
        for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
            // A copy, since the stored glyphs must stay in the text's own space for the next
            // camera.
            StreamVertex g = worldGlyphs_[i];
            const Vec3 p =
                run.facesCamera ? origin + right * (g.x * sx) + up * (g.y * sy) : m.transformPoint({g.x, g.y, 0});
            g.x = p.x, g.y = p.y, g.z = p.z;
            worldTextVertices_.push_back(g);
        }
    }
    if (worldTextVertices_.empty()) return;
    beginStreamDraw(camera, worldTextVertices_);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Hidden by what is nearer; without depth writes the glyphs' clear edges hide nothing behind.
    glDepthFunc(GL_LEQUAL);
    std::uint32_t first = 0;
    for (const WorldTextRun& run : worldTexts_) {
        if (!layerVisible(camera.layerMask, run.layer)) continue;
        // Runs can use different textures, so each is a draw of its own even though they share one
        // buffer.
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(run.count));
        ++drawCalls_;
        // Counts are in vertices here, not in quads as for particles, so nothing is multiplied by
        // six.
        first += run.count;
    }
    glBindVertexArray(0);
    // Back to the test the rest of the camera's drawing expects; the particles that follow do not
    // set a depth function themselves.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace qf
