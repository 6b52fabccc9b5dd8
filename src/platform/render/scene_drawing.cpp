/*
 * Turns one world's components into draw calls. Each frame draw() sorts the enabled components
 * into lists, starts the renderer's frame with light, fog and sky, builds the camera views, then
 * queues meshes, sprites, texts, particles and the interface before handing the views to
 * endFrame(). The views come before the meshes because a material may name a texture that a camera
 * publishes while being added. Meshes, textures, programs and targets are found in lists owned
 * here and made on a miss; each entry sits behind a unique_ptr, so pointers given out stay valid
 * when a list grows.
 */
#include "platform/render/scene_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "platform/data/data_path.hpp"
#include "platform/data/read_file.hpp"
#include "platform/kits/log.hpp"
#include "platform/kits/quote.hpp"
#include "platform/math/fmath.hpp"
#include "platform/render/builtin_meshes.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/shader_program.hpp"
#include "platform/render/texture.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_draws.hpp"
#include "platform/ui/text.hpp"

namespace qf {

// The name and all four params together are the key, so one shape with two sets of params is two
// meshes.
struct SceneDrawing::MeshEntry {
    std::string name;
    Vec4 params;
    GpuMesh mesh;
};

// An entry is kept for a failed load as well, which stops the file from being tried again every
// frame.
struct SceneDrawing::TextureEntry {
    std::string file;
    Texture texture;  // invalid when the file could not be read
};

// Keyed by name alone: cameras that name the same target share it, whatever size each asks for.
struct SceneDrawing::TargetEntry {
    std::string name;
    std::unique_ptr<RenderTarget> target;
};

// The file names are part of the key beside the asset's address, so an asset pointed at other
// files gets a newly built program.
struct SceneDrawing::ProgramEntry {
    const Shader* shader;
    std::string vertex, fragment;            // the files it was built from
    std::unique_ptr<ShaderProgram> program;  // nullptr when it did not compile
};

// Holds a camera's own depth target. A target borrowed from another camera is not listed here.
struct SceneDrawing::DepthEntry {
    const Camera* camera;
    std::unique_ptr<RenderTarget> target;
};

namespace {

// Compares the address of the type info, so it matches the exact type and not a derived one. That
// is why draw() has to test for SkinnedMesh beside MeshRenderer.
template <class T>
bool isType(const Component& c) {
    return &c.type() == TypeTag<T>::info;
}

bool sameParams(Vec4 a, Vec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

FillMode fillMode(FillMethod m) {
    switch (m) {
        case FillMethod::None:
            return FillMode::None;
        case FillMethod::Horizontal:
            return FillMode::Horizontal;
        case FillMethod::Vertical:
            return FillMode::Vertical;
        case FillMethod::Radial360:
            return FillMode::Radial360;
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new fill method is not handled.
    return FillMode::None;
}

// Interface images number their origins per fill method; the renderer names them.
FillOrigin fillOrigin(FillMethod m, int origin) {
    switch (m) {
        case FillMethod::Horizontal:
            return origin == 1 ? FillOrigin::Right : FillOrigin::Left;
        case FillMethod::Vertical:
            return origin == 1 ? FillOrigin::Top : FillOrigin::Bottom;
        case FillMethod::Radial360: {
            constexpr FillOrigin order[] = {FillOrigin::Bottom, FillOrigin::Right, FillOrigin::Top, FillOrigin::Left};
            // Origins count from the bottom through right and top to left. The clamp keeps the
            // index inside the array: 5 gives Left and -1 gives Bottom.
            return order[std::clamp(origin, 0, 3)];
        }
        case FillMethod::None:
            break;
    }
    return FillOrigin::Left;
}

// Copies the plain values only. The texture needs a lookup through SceneDrawing, so draw() fills
// it in afterwards. No material gives the defaults.
MaterialParams paramsOf(const Material* m) {
    MaterialParams p;
    if (!m) return p;
    p.baseColor = m->baseColor;
    p.emission = m->emission;
    p.flatShading = m->flatShading;
    p.unlit = m->unlit;
    p.doubleSided = m->doubleSided;
    p.textureScale = m->textureScale;
    p.textureOffset = m->textureOffset;
    return p;
}

// The parts index the arrays directly, so they must lie in 0 to 2, counting from the left and from
// the top. drawInterface() relies on the same numbering for its anchor.
TextAlign textAlign(TextAlignment a) {
    constexpr HAlign hs[] = {HAlign::Left, HAlign::Center, HAlign::Right};
    constexpr VAlign vs[] = {VAlign::Top, VAlign::Middle, VAlign::Bottom};
    return {hs[horizontalPart(a)], vs[verticalPart(a)]};
}

}  // namespace

// The lookup captures this, and materialTexture() reads drawn_ for a name that is not empty, so
// the renderer may call it with such a name only once draw() has set the world.
SceneDrawing::SceneDrawing(Display& context)
    : renderer_(std::make_unique<Renderer>(context)), spriteQuad_(std::make_unique<GpuMesh>(meshes::quad(1, 1))) {
    renderer_->setTextureLookup([this](std::string_view name) { return materialTexture(name); });
}

// A hit may hold a null program: that is a build that failed before, answered without reading the
// files or logging again.
const ShaderProgram* SceneDrawing::programFor(const Shader* shader) {
    if (!shader) return nullptr;
    for (const auto& e : programs_)
        if (e->shader == shader && e->vertex == shader->vertex && e->fragment == shader->fragment)
            return e->program.get();
    // Starts without a program. An unreadable file and a failed build both end in the catch below
    // and leave it null.
    auto entry = std::make_unique<ProgramEntry>(ProgramEntry{shader, shader->vertex, shader->fragment, nullptr});
    try {
        const std::string vertex = readDataFile(dataFilePath(dataRoot_, shader->vertex));
        const std::string fragment = readDataFile(dataFilePath(dataRoot_, shader->fragment));
        entry->program = std::make_unique<ShaderProgram>(shader->file(), vertex, fragment, shader->blend,
                                                         shader->depthWrite, shader->doubleSided);
    } catch (const std::exception& e) {
        // Drawn with the built-in look rather than stopping the game; said once.
        logWarning(std::string("shader ") + shader->file() + ": " + e.what() + "; drawn with the built-in look");
    }
    // Stored after success and failure alike, otherwise a broken shader would be rebuilt and
    // reported for each object in each frame.
    programs_.push_back(std::move(entry));
    return programs_.back()->program.get();
}

namespace {

bool sameMatrix(const Mat4& a, const Mat4& b) { return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m)); }

}  // namespace

// Must run after all cameras are added, since it searches the whole list for a depth to borrow. It
// relies on cameras_ and cameraComponents_ having the same order, one view per component.
void SceneDrawing::giveDepthTextures(Vec2 screenSize) {
    for (std::size_t i = 0; i < cameras_.size(); ++i) {
        const Camera& c = *cameraComponents_[i];
        if (!c.depthTexture && !c.normalsTexture) continue;
        CameraView& v = cameras_[i];
        const Vec2 px = c.pixelSize(screenSize);
        // Rounded and kept to at least one pixel: a width of 0.3 rounds to 0 and becomes 1.
        const int w = std::max(1, static_cast<int>(std::lround(px.x))),
                  h = std::max(1, static_cast<int>(std::lround(px.y)));
        // A camera of the same view that draws the opaque objects earlier into a target of this
        // size (the normals camera) leaves just this depth behind: no pass of its own.
        for (const CameraView& other : cameras_) {
            // The order must be strictly smaller, so the depth is complete before this camera
            // needs it. This also rules out the view itself and cameras of equal order.
            if (!other.target || other.order >= v.order || other.target->width() != w || other.target->height() != h)
                continue;
            // A camera without a replacement shader draws with the objects' own materials. With
            // one, only the "Opaque" type leaves a depth that will do.
            const bool opaqueAll = other.replacement ? other.replacementType == "Opaque" : true;
            if (opaqueAll && other.layerMask == v.layerMask && sameMatrix(other.view, v.view) &&
                sameMatrix(other.proj, v.proj)) {
                v.depthTarget = other.target;
                // Marks the depth as already drawn by the other camera. depthTarget() reads the
                // flag to tell a borrowed target from an own one.
                v.depthReady = true;
                break;
            }
        }
        // Nothing could be borrowed, so the camera gets a target of its own and depthReady is left
        // unset.
        if (!v.depthTarget) v.depthTarget = &depthTargetFor(c, w, h);
    }
}

// The borrowed target is looked for first, because the camera may still have an own target from an
// earlier frame whose content is out of date. The loop is bounded by both lists since draw() fills
// them at different times.
RenderTarget* SceneDrawing::depthTarget(const Camera& camera) const {
    for (std::size_t i = 0; i < cameraComponents_.size() && i < cameras_.size(); ++i)
        if (cameraComponents_[i] == &camera && cameras_[i].depthReady) return cameras_[i].depthTarget;
    for (const auto& e : depthTargets_)
        if (e->camera == &camera) return e->target.get();
    return nullptr;
}

// One target per camera, resized in place when the pixel size changes, so its address stays the
// same.
RenderTarget& SceneDrawing::depthTargetFor(const Camera& camera, int width, int height) {
    for (const auto& e : depthTargets_) {
        if (e->camera != &camera) continue;
        if (e->target->width() != width || e->target->height() != height) e->target->resize(width, height);
        return *e->target;
    }
    depthTargets_.push_back(
        std::make_unique<DepthEntry>(DepthEntry{&camera, std::make_unique<RenderTarget>(width, height)}));
    return *depthTargets_.back()->target;
}

// Defined here because the header only declares Renderer, GpuMesh and the entry types, and
// unique_ptr needs them complete to delete them.
SceneDrawing::~SceneDrawing() = default;

// The key alone decides whether the message was given before; a different message under the same
// key is dropped.
void SceneDrawing::warnOnce(std::string_view key, const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.emplace_back(key);
    logWarning(message);
}

// Returns nullptr for an unknown name, and draw() then skips the object. Comparison of the params
// is exact, so each distinct value builds and keeps its own mesh.
const GpuMesh* SceneDrawing::meshFor(const MeshRenderer& r) {
    for (const auto& e : meshes_)
        if (e->name == r.mesh && sameParams(e->params, r.meshParams)) return &e->mesh;
    if (!isBuiltinMesh(r.mesh)) {
        // Keyed by the mesh name: ten objects with the same unknown mesh give one warning, which
        // names the first object met.
        warnOnce(r.mesh, r.object().path() + ": unknown mesh " + quoteText(r.mesh) +
                             " (expected one of: " + std::string(builtinMeshNames()) + "); not drawn");
        return nullptr;
    }
    auto entry =
        std::make_unique<MeshEntry>(MeshEntry{r.mesh, r.meshParams, GpuMesh(builtinMesh(r.mesh, r.meshParams))});
    meshes_.push_back(std::move(entry));
    return &meshes_.back()->mesh;
}

// An invalid texture found in the list returns nullptr at once, with no second read and no second
// warning.
const Texture* SceneDrawing::textureFor(std::string_view file) {
    for (const auto& e : textures_)
        if (e->file == file) return e->texture.valid() ? &e->texture : nullptr;
    auto entry = std::make_unique<TextureEntry>();
    entry->file = std::string(file);
    try {
        entry->texture = Texture::loadPng(dataFilePath(dataRoot_, entry->file).string(), {true, true, false});
    } catch (const std::exception& e) {
        // Drawn untextured rather than stopping the game; said once.
        logWarning(std::string("texture ") + entry->file + ": " + e.what());
    }
    textures_.push_back(std::move(entry));
    return textures_.back()->texture.valid() ? &textures_.back()->texture : nullptr;
}

// Returns a GL texture id, with 0 for none. A published global texture wins over an image file of
// the same name.
std::uint32_t SceneDrawing::materialTexture(std::string_view name) {
    if (name.empty()) return 0;
    if (RenderTarget* t = globalTexture(name)) return t->colourTexture();
    // Without this test the name would go on to textureFor(), be tried as a file and leave a
    // failed entry behind.
    if (hasGlobalTexture(*drawn_, name)) return 0;  // published, but its camera has not drawn yet
    const Texture* t = textureFor(name);
    return t ? t->id() : 0;
}

// The four shape names are tested before files, so an image file with exactly such a name is not
// reached.
Sprite SceneDrawing::spriteFor(std::string_view name, Vec4 rect) {
    if (name.empty()) return {};
    if (name == "square") return renderer_->sprite(BuiltinSprite::WhiteSquare);
    if (name == "circle") return renderer_->sprite(BuiltinSprite::Circle);
    if (name == "rounded") return renderer_->sprite(BuiltinSprite::RoundedRect);
    if (name == "dot") return renderer_->sprite(BuiltinSprite::SoftDot);
    const Texture* t = textureFor(name);
    if (!t) return {};  // drawn as a plain rectangle
    // A rect without a positive width and height means the whole image.
    return (rect.z > 0 && rect.w > 0) ? Sprite::fromPixels(*t, rect.x, rect.y, rect.z, rect.w) : Sprite::whole(*t);
}

RenderTarget* SceneDrawing::target(std::string_view name) const {
    for (const auto& e : targets_)
        if (e->name == name) return e->target.get();
    return nullptr;
}

// Goes from the global name to a target name published in the world, then to the target itself. It
// dereferences drawn_, which stays set after draw(), so call it only after a first draw and while
// that world lives.
RenderTarget* SceneDrawing::globalTexture(std::string_view name) const {
    const std::string_view t = globalTextureTarget(*drawn_, name);
    return t.empty() ? nullptr : target(t);
}

// The first camera to name a target fixes its size; later ones get the same target and their own
// size fields are not read.
RenderTarget& SceneDrawing::targetFor(const Camera& camera, Vec2 screenSize) {
    if (RenderTarget* t = target(camera.targetTexture)) return *t;
    // A target keeps the size it was made with, as render textures do.
    const int w = camera.targetWidth > 0 ? camera.targetWidth : std::max(1, static_cast<int>(screenSize.x));
    // Width and height fall back separately: a targetWidth of 512 with no height, at a scene size
    // of 1280 by 720, gives 512 by 720.
    const int h = camera.targetHeight > 0 ? camera.targetHeight : std::max(1, static_cast<int>(screenSize.y));
    targets_.push_back(
        std::make_unique<TargetEntry>(TargetEntry{camera.targetTexture, std::make_unique<RenderTarget>(w, h)}));
    return *targets_.back()->target;
}

// Builds the view of one camera. Making and publishing its target here lets materials queued later
// in the same frame find it by name.
void SceneDrawing::addCamera(const Camera& c, Vec2 screenSize) {
    CameraView v;
    RenderTarget* target = nullptr;
    Vec2 full = screenSize;
    if (!c.targetTexture.empty()) {
        target = &targetFor(c, screenSize);
        full = {static_cast<float>(target->width()), static_cast<float>(target->height())};
        if (!c.globalTextureName.empty()) publishGlobalTexture(c.world(), c.globalTextureName, c.targetTexture);
    }
    // The viewport holds fractions of the surface. Half the width of 1280 by 720 is 640 by 720, an
    // aspect of about 0.89; a height of zero falls back to an aspect of 1.
    const float w = full.x * c.viewport.z, h = full.y * c.viewport.w;
    v.view = c.viewMatrix();
    v.proj = c.projectionMatrix(h > 0 ? w / h : 1);
    v.clear = c.background;
    v.clearToSky = c.clear == CameraClear::Sky;
    v.clearColourBuffer = c.clear == CameraClear::Sky || c.clear == CameraClear::SolidColour;
    v.order = c.depth;
    v.target = target;
    v.viewport = {c.viewport.x, c.viewport.y, c.viewport.z, c.viewport.w};
    v.layerMask = c.cullingMask.bits;
    v.mode = c.drawsNormals() ? ShadingMode::Normals : ShadingMode::Lit;
    v.nearClip = c.nearClip;
    v.farClip = c.farClip;
    if (const Shader* replacement = c.replacementShader.get()) {
        // May be null when the shader failed to build, while the type below is still set.
        // giveDepthTextures() therefore tests the program before it reads the type.
        v.replacement = programFor(replacement);
        v.replacementType = replacement->renderType;
    }
    cameras_.push_back(v);
}

// The quad is one by one, so the sprite's size goes into the model matrix. facing is the main
// camera, whichever camera views the sprite; when it is null the sprite keeps its own rotation.
void SceneDrawing::addSprite(const SpriteRenderer& s, const Camera* facing) {
    const SceneObject& o = s.object();
    DrawItem item;
    item.mesh = spriteQuad_.get();
    const Vec3 scale = o.lossyScale();
    const Vec3 size{scale.x * s.size.x, scale.y * s.size.y, 1};
    if (s.facesCamera && facing) {
        // Takes position and scale from the object but rotation from the camera. An object scale
        // of 2 and a sprite size of 1.5 give an edge of 3.
        item.model = Mat4::trs(o.position(), facing->object().rotation(), size);
    } else {
        item.model = o.localToWorld() * Mat4::scaling({s.size.x, s.size.y, 1});
    }
    item.material.baseColor = s.color;
    item.material.unlit = true;
    item.material.doubleSided = true;
    const Sprite sprite = spriteFor(s.sprite.texture(), s.sprite.rect());
    item.material.texture = sprite.texture;
    // Picks the sprite's part of the image: uvMin 0.25 and uvMax 0.75 give a scale of 0.5 and an
    // offset of 0.25.
    item.material.textureScale = sprite.uvMax - sprite.uvMin;
    item.material.textureOffset = sprite.uvMin;
    // Blended whatever the tint's alpha, since the image can carry alpha of its own.
    item.transparent = true;
    item.layer = o.layer();
    renderer_->draw(item);
}

// Submits the draws in the order collected. The clip is renderer state that outlasts a draw, so
// each draw sets or clears it.
void SceneDrawing::drawInterface(World& world) {
    collectInterfaceDraws(world, interface_);
    for (const InterfaceDraw& d : interface_) {
        if (d.clipped) {
            // Corners become origin and extent: (10, 20) to (110, 70) is 10, 20, 100, 50.
            const ScreenRect clip{d.clip.min.x, d.clip.min.y, d.clip.max.x - d.clip.min.x, d.clip.max.y - d.clip.min.y};
            renderer_->setInterfaceClip(&clip);
        } else {
            renderer_->setInterfaceClip(nullptr);
        }
        if (d.kind == InterfaceDrawKind::Image) {
            const Sprite sprite = spriteFor(d.spriteTexture, d.spriteRect);
            const ImageFill fill{fillMode(d.fillMethod), fillOrigin(d.fillMethod, d.fillOrigin), d.clockwise,
                                 d.fillAmount};
            renderer_->drawQuad({d.centre, d.size, d.rotationDegrees}, d.colour, sprite, fill);
        } else {
            // The anchor is the point of the rectangle the alignment names, turned with it.
            const int hp = horizontalPart(d.alignment), vp = verticalPart(d.alignment);
            // Offset from the centre with y pointing up. For a 200 by 40 rectangle aligned top
            // left it is (-100, 20); turned by 90 degrees below, that becomes (-20, -100).
            const Vec2 local{(hp - 1) * d.size.x * 0.5f, (1 - vp) * d.size.y * 0.5f};
            const float a = d.rotationDegrees * 0.017453292519943295f;
            const Vec2 anchor{d.centre.x + local.x * qf::cos(a) - local.y * qf::sin(a),
                              d.centre.y + local.x * qf::sin(a) + local.y * qf::cos(a)};
            renderer_->drawText(d.text, anchor, d.pixelSize, d.colour, textAlign(d.alignment), d.bold);
        }
    }
    // Keeps the last draw's clip from cutting off the overlay drawn next.
    renderer_->setInterfaceClip(nullptr);
}

// The world is set first because texture lookups read it. The component lists hold raw pointers
// and are refilled on each call, so components must stay alive until it returns.
void SceneDrawing::draw(World& world, Vec2 screenSize, ScreenOverlay* overlay) {
    drawn_ = &world;
    Canvas::setScreenSize(world, screenSize);
    cameras_.clear();
    cameraComponents_.clear();
    meshRenderers_.clear();
    sprites_.clear();
    emitters_.clear();
    worldTexts_.clear();

    Environment env;
    bool haveLight = false;
    const Camera* mainCamera = nullptr;
    for (Component* c : world.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (isType<MeshRenderer>(*c) || isType<SkinnedMesh>(*c)) {
            meshRenderers_.push_back(static_cast<const MeshRenderer*>(c));
        } else if (isType<Camera>(*c)) {
            auto* camera = static_cast<const Camera*>(c);
            cameraComponents_.push_back(camera);
            const bool tagged = camera->object().compareTag("MainCamera");
            // Only cameras that draw to the screen qualify. The first one holds the place until a
            // tagged one comes, and the first tagged one keeps it: untagged A, tagged B, tagged C
            // gives B.
            if (camera->targetTexture.empty() &&
                (!mainCamera || (tagged && !mainCamera->object().compareTag("MainCamera"))))
                mainCamera = camera;
        } else if (isType<SpriteRenderer>(*c)) {
            sprites_.push_back(static_cast<const SpriteRenderer*>(c));
        } else if (isType<WorldText>(*c)) {
            worldTexts_.push_back(static_cast<const WorldText*>(c));
        } else if (isType<ParticleEmitter>(*c)) {
            emitters_.push_back(static_cast<const ParticleEmitter*>(c));
        } else if (isType<DirectionalLight>(*c) && !haveLight) {
            // The first light of the scene lights it; the drawing has one light.
            auto* light = static_cast<const DirectionalLight*>(c);
            env.light.direction = light->object().forward();
            env.light.colour = light->color;
            env.light.intensity = light->intensity;
            env.light.ambient = light->ambient;
            haveLight = true;
        }
    }

    const RenderSettings& settings = renderSettings(world);
    env.fog.enabled = settings.fog;
    env.fog.start = settings.fogStartDistance;
    // Keeps the fog range from collapsing: start 50 with end 20 becomes 50 to 50.001.
    env.fog.end = std::max(settings.fogEndDistance, settings.fogStartDistance + 1e-3f);
    env.fog.colour = settings.fogColor;
    if (const Material* sky = settings.skybox.get()) env.sky = {sky->skyTop, sky->skyHorizon, sky->skyBottom};
    env.time = static_cast<float>(world.time().time);
    renderer_->beginFrame(env);

    // The world may be drawn smaller than the screen (the interface never is).
    const Vec2 sceneSize = screenSize * renderer_->sceneScale();
    // Views are made in the order of cameraComponents_, which giveDepthTextures() and
    // depthTarget() index in step.
    for (const Camera* c : cameraComponents_) addCamera(*c, sceneSize);
    giveDepthTextures(sceneSize);

    for (const MeshRenderer* r : meshRenderers_) {
        const GpuMesh* mesh = meshFor(*r);
        if (!mesh) continue;
        DrawItem item;
        item.mesh = mesh;
        item.model = r->object().localToWorld();
        const Material* m = r->drawnMaterial();
        item.material = paramsOf(m);
        if (m) {
            item.material.texture = materialTexture(m->texture);
            item.transparent = m->transparent;
            item.renderType = m->renderType();
            // A null program, from no shader or a failed build, leaves the item with its built-in
            // look.
            if (const ShaderProgram* program = programFor(m->shader.get())) {
                item.program = program;
                item.source = m;
                // A shader that blends makes the item transparent even when its material does not
                // say so.
                item.transparent = m->transparent || program->blend() != ShaderBlend::Opaque;
            }
        }
        if (isType<SkinnedMesh>(*r)) item.blendWeight = static_cast<const SkinnedMesh*>(r)->blendShapeWeight;
        item.layer = r->object().layer();
        renderer_->draw(item);
    }
    for (const SpriteRenderer* s : sprites_) addSprite(*s, mainCamera);
    for (const WorldText* t : worldTexts_)
        renderer_->drawWorldText(t->text(), t->object().localToWorld(), t->fontSize, t->colour, textAlign(t->alignment),
                                 t->bold, t->object().layer(), t->facesCamera, t->outlineColour(), t->outlineWidth);
    // The sum of every emitter's maximum is reserved before the first is drawn: limits of 100 and
    // 250 reserve 350.
    std::size_t particleCapacity = 0;
    for (const ParticleEmitter* e : emitters_)
        particleCapacity += static_cast<std::size_t>(e->definition().maxParticles);
    renderer_->reserveParticles(particleCapacity);
    for (const ParticleEmitter* e : emitters_) {
        ParticleStyle style;
        style.blend = e->additive ? ParticleBlend::Additive : ParticleBlend::Alpha;
        style.layer = e->object().layer();
        // Locally simulated particles are relative to the emitter, so they need its matrix. Others
        // keep the default model.
        if (e->simulationSpace == SimulationSpace::Local) style.model = e->object().localToWorld();
        style.stretched = e->renderMode == ParticleRenderMode::Stretched;
        style.width = e->segmentWidth;
        if (const Material* m = e->drawnMaterial()) {
            style.program = programFor(m->shader.get());
            // The source material goes only with a program, as for meshes.
            style.source = style.program ? m : nullptr;
        }
        renderer_->drawParticles(e->particles(), style);
    }

    drawInterface(world);
    if (overlay) overlay->drawOver(*renderer_, screenSize);
    // Comes last, once everything is queued. The views point at targets and programs owned here.
    renderer_->endFrame(cameras_);
}

}  // namespace qf
