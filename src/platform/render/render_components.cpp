/*
 * Gives the scene's cameras, mesh renderers, sprites, light, settings and particle emitters their
 * CPU-side behaviour, and registers their types. Each component lists its fields and their limits
 * in describe, while checkLoaded covers rules that one field's limit can't express. Drawing code
 * takes matrices, materials and particles from here. A renderer or emitter owns its private
 * material instance, made on first request, and that instance hides the shared material from then
 * on. Fog and sky settings and the global texture table live in the world's services, so the
 * components of one world share them.
 */
#include "platform/render/render_components.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/kits/quote.hpp"
#include "platform/math/random.hpp"
#include "platform/render/builtin_meshes.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

// ---- camera ----

void Camera::describe(Fields<Camera>& f) {
    // The limits keep the view angle away from 0 and 180 degrees, where a perspective projection
    // degenerates.
    f.set("fieldOfView", &Camera::fieldOfView).range(1, 179);
    f.set("nearClip", &Camera::nearClip).positive();
    f.set("farClip", &Camera::farClip).positive();
    f.set("orthographic", &Camera::orthographic);
    f.set("orthographicSize", &Camera::orthographicSize).positive();
    f.set("clear", &Camera::clear);
    f.set("background", &Camera::background);
    f.set("depth", &Camera::depth);
    f.set("cullingMask", &Camera::cullingMask);
    f.set("viewport", &Camera::viewport);
    f.set("targetTexture", &Camera::targetTexture);
    // 0 is allowed because it means "no size given": pixelSize then falls back to the screen's
    // size.
    f.set("targetWidth", &Camera::targetWidth).range(0, 8192);
    f.set("targetHeight", &Camera::targetHeight).range(0, 8192);
    f.set("globalTextureName", &Camera::globalTextureName);
    f.set("depthTexture", &Camera::depthTexture);
    f.set("normalsTexture", &Camera::normalsTexture);
    f.set("replacementTag", &Camera::replacementTag);
    f.set("replacementShader", &Camera::replacementShader);
}

// MotionVectors is stored as depth only, so depthTextureMode() reads it back as Depth.
void Camera::setDepthTextureMode(DepthTextureMode mode) {
    depthTexture = mode != DepthTextureMode::None;
    normalsTexture = mode == DepthTextureMode::DepthNormals;
}

DepthTextureMode Camera::depthTextureMode() const {
    // Tested first because scene fields can set normalsTexture without depthTexture, and normals
    // imply depth.
    if (normalsTexture) return DepthTextureMode::DepthNormals;
    return depthTexture ? DepthTextureMode::Depth : DepthTextureMode::None;
}

void Camera::whenEnabled() {
    // Both names are needed: an empty target would publish an entry that hasGlobalTexture reports
    // as absent.
    if (!globalTextureName.empty() && !targetTexture.empty())
        publishGlobalTexture(world(), globalTextureName, targetTexture);
}

Vec2 Camera::pixelSize(Vec2 screenSize) const {
    Vec2 full = screenSize;
    // Both dimensions must be set, or the screen's size is used for both: 512 by 0 counts as no
    // size. With 512 by 256 and a viewport of width 0.5 and height 1, the result is 256 by 256.
    if (!targetTexture.empty() && targetWidth > 0 && targetHeight > 0)
        full = {static_cast<float>(targetWidth), static_cast<float>(targetHeight)};
    return {full.x * viewport.z, full.y * viewport.w};
}

Mat4 Camera::viewMatrix() const { return Mat4::view(object().position(), object().rotation()); }

Mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // isfinite then catches infinity. A square aspect keeps the matrix usable.
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
    if (orthographic) {
        const float h = orthographicSize;
        return Mat4::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
    }
    return Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

Mat4 Camera::viewProjection(Vec2 screenSize) const {
    const Vec2 px = pixelSize(screenSize);
    // The aspect comes from the viewport's pixels, not the whole target's, so a half-width split
    // view isn't stretched. The view matrix stands on the right because it is applied to the point
    // first.
    return projectionMatrix(px.y > 0 ? px.x / px.y : 1) * viewMatrix();
}

Vec3 Camera::screenToWorldDirection(Vec2 screen, Vec2 screenSize) const {
    const Vec2 px = pixelSize(screenSize);
    // An empty drawing area has no pixels to map and would divide by zero below, so the camera's
    // own direction stands in.
    if (px.x <= 0 || px.y <= 0) return object().forward();
    // Undoes pixelSize's scaling to get the whole target's size, since the viewport's offset is a
    // fraction of that.
    const Vec2 full{px.x / viewport.z, px.y / viewport.w};
    // Maps the viewport's pixels to -1..1. On an 800 wide target with viewport x 0.5 and width
    // 0.5, px.x is 400, so screen.x 600 gives (600 - 400) / 400 * 2 - 1 = 0, the middle.
    const float nx = (screen.x - viewport.x * full.x) / px.x * 2 - 1;
    const float ny = (screen.y - viewport.y * full.y) / px.y * 2 - 1;
    const Mat4 inv = viewProjection(screenSize).inverse();
    // Unprojects the same pixel at both ends of the depth range. Their difference gives the
    // direction for perspective and orthographic cameras alike, with no separate case.
    const Vec3 nearPoint = inv.transformPoint({nx, ny, -1});
    const Vec3 farPoint = inv.transformPoint({nx, ny, 1});
    return normalized(farPoint - nearPoint);
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screenSize) const {
    const Vec2 px = pixelSize(screenSize);
    // A viewport of zero width or height gives 0 here instead of a division by zero.
    const Vec2 full{viewport.z > 0 ? px.x / viewport.z : 0, viewport.w > 0 ? px.y / viewport.w : 0};
    const Vec4 clip = viewProjection(screenSize) * Vec4{world.x, world.y, world.z, 1};
    // Only a w very near zero is replaced; a negative one is kept. Callers should therefore check
    // the returned z before using x and y, as a point behind the camera still gets screen
    // coordinates.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // Taken from view space rather than clip space, so it is a distance in world units and not a
    // projected depth.
    const float inFront = (viewMatrix() * Vec4{world.x, world.y, world.z, 1}).z;
    // The inverse of the mapping in screenToWorldDirection: with the viewport offset at 400 pixels
    // and px.x at 400, a projected x of 0 lands at 400 + 200 = 600.
    return {viewport.x * full.x + (clip.x / w * 0.5f + 0.5f) * px.x,
            viewport.y * full.y + (clip.y / w * 0.5f + 0.5f) * px.y, inFront};
}

Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (Component* c : world.components()) {
        // Comparing the exact type is what makes the static_cast below valid; Camera is final, so
        // no derived camera is missed.
        if (&c->type() != TypeTag<Camera>::info || !c->isActiveAndEnabled()) continue;
        auto* camera = static_cast<Camera*>(c);
        if (camera->object().compareTag("MainCamera")) return camera;
        // Remembered as the fallback while the search goes on, since a tagged camera may come
        // later in the list.
        if (!first) first = camera;
    }
    return first;
}

// ---- mesh renderers ----

namespace {

// Shared by MeshRenderer and SkinnedMesh, so a field added here appears on both. T is the type
// being described, while the members are named through the base class.
template <class T>
void describeMeshFields(Fields<T>& f) {
    f.set("mesh", &MeshRenderer::mesh);
    f.set("meshParams", &MeshRenderer::meshParams);
    f.set("materials", &MeshRenderer::materials).maxLength(64);
    f.set("castShadows", &MeshRenderer::castShadows);
    f.state("materialColour", &MeshRenderer::materialColour);
}

}  // namespace

void MeshRenderer::describe(Fields<MeshRenderer>& f) { describeMeshFields(f); }

void MeshRenderer::checkLoaded() const {
    // The name is checked before the parameters because their meaning depends on which mesh it is.
    if (!isBuiltinMesh(mesh))
        throw DataError("fields.mesh: unknown mesh " + quoteText(mesh) +
                        " (expected one of: " + std::string(builtinMeshNames()) + ")");
    if (const std::string why = builtinMeshParamsProblem(mesh, meshParams); !why.empty())
        throw DataError("fields.meshParams: " + why);
}

// Calling this separates the renderer from its shared material: edits through the returned
// reference affect this renderer alone, and replacing materials[0] afterwards no longer changes
// what is drawn. To only read, use drawnMaterial(), which makes no instance.
Material& MeshRenderer::material() {
    if (!instance_) {
        // Null for an empty list and also for a handle whose material is gone; both lead to a
        // plain material.
        const Material* shared = materials.empty() ? nullptr : materials[0].get();
        instance_ = shared ? shared->instance() : std::make_unique<Material>();
    }
    return *instance_;
}

std::span<Material* const> MeshRenderer::materialList() {
    // An instance made while the list was empty still needs a slot, hence the minimum of 1. In
    // that case the loop never reads materials[0]. The returned span views list_, so the next call
    // overwrites it.
    list_.resize(std::max<std::size_t>(materials.size(), instance_ ? 1 : 0));
    for (std::size_t i = 0; i < list_.size(); ++i)
        list_[i] = (i == 0 && instance_) ? instance_.get() : materials[i].get();
    return list_;
}

Material* MeshRenderer::materialAt(std::size_t index) {
    // Comes before the bounds check because the instance can exist with an empty materials list.
    if (index == 0 && instance_) return instance_.get();
    return index < materials.size() ? materials[index].get() : nullptr;
}

const Material* MeshRenderer::drawnMaterial() const {
    if (instance_) return instance_.get();
    return materials.empty() ? nullptr : materials[0].get();
}

Color MeshRenderer::materialColour() const {
    const Material* m = drawnMaterial();
    return m ? m->baseColor : Color::white();
}

void SkinnedMesh::describe(Fields<SkinnedMesh>& f) {
    describeMeshFields(f);
    f.set("blendShapeWeight", &SkinnedMesh::blendShapeWeight);
}

void SkinnedMesh::setBlendShapeWeight(int index, float weight) {
    // The weight is stored as given, without clamping.
    if (index == 0) blendShapeWeight = weight;
}

float SkinnedMesh::getBlendShapeWeight(int index) const { return index == 0 ? blendShapeWeight : 0.0f; }

// ---- sprites, light, settings ----

void SpriteRenderer::describe(Fields<SpriteRenderer>& f) {
    f.set("color", &SpriteRenderer::color);
    f.set("sprite", &SpriteRenderer::sprite);
    f.set("size", &SpriteRenderer::size).atLeast(0);
    f.set("facesCamera", &SpriteRenderer::facesCamera);
}

void DirectionalLight::describe(Fields<DirectionalLight>& f) {
    f.set("color", &DirectionalLight::color);
    f.set("intensity", &DirectionalLight::intensity).atLeast(0);
    f.set("ambient", &DirectionalLight::ambient);
}

RenderSettings& renderSettings(World& world) { return world.services().get<RenderSettings>(); }

void SceneRenderSettings::describe(Fields<SceneRenderSettings>& f) {
    f.set("skybox", &SceneRenderSettings::skybox);
    f.set("fog", &SceneRenderSettings::fog);
    f.set("fogMode", &SceneRenderSettings::fogMode);
    f.set("fogStartDistance", &SceneRenderSettings::fogStartDistance).atLeast(0);
    f.set("fogEndDistance", &SceneRenderSettings::fogEndDistance).atLeast(0);
    f.set("fogColor", &SceneRenderSettings::fogColor);
}

void SceneRenderSettings::whenCreated() {
    // Copies the values once. Later edits to this component's fields don't reach the session's
    // settings, and when several such components are created, the last one wins.
    RenderSettings& s = renderSettings(world());
    s.skybox = skybox;
    s.fog = fog;
    s.fogMode = fogMode;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    s.fogColor = fogColor;
}

// ---- particles ----

void ParticleEmitter::describe(Fields<ParticleEmitter>& f) {
    using E = ParticleEmitter;
    using D = ParticleBurstDef;
    // Each member-pointer chain walks from the emitter into its nested burst definition, so scenes
    // see flat names: lifetimeMin reaches burst.lifetime.min. Limits here concern one field at a
    // time; validateParticleBurst checks the definition as a whole.
    f.set("count", &E::burst, &D::count).range(0, 10000);
    f.set("lifetimeMin", &E::burst, &D::lifetime, &FloatRange::min).positive();
    f.set("lifetimeMax", &E::burst, &D::lifetime, &FloatRange::max).positive();
    f.set("speedMin", &E::burst, &D::speed, &FloatRange::min);
    f.set("speedMax", &E::burst, &D::speed, &FloatRange::max);
    f.set("sizeMin", &E::burst, &D::size, &FloatRange::min).atLeast(0);
    f.set("sizeMax", &E::burst, &D::size, &FloatRange::max).atLeast(0);
    f.set("startColour", &E::burst, &D::colourStart);
    f.set("endColour", &E::burst, &D::colourEnd);
    f.set("gravity", &E::burst, &D::gravity);
    f.set("shape", &E::burst, &D::shape);
    f.set("coneAngle", &E::burst, &D::coneAngle).range(0, 180);
    f.set("radius", &E::burst, &D::radius).atLeast(0);
    f.set("duration", &E::burst, &D::duration).positive();
    f.set("loop", &E::burst, &D::loop);
    f.set("rate", &E::burst, &D::rate).range(0, 100000);
    f.set("maxParticles", &E::burst, &D::maxParticles).range(0, 10000);
    f.set("playOnStart", &E::playOnStart);
    f.set("additive", &E::additive);
    f.set("simulationSpace", &E::simulationSpace);
    f.set("renderMode", &E::renderMode);
    f.set("segmentWidth", &E::segmentWidth).atLeast(0);
    f.set("material", &E::material);
    f.state("playing", &E::isPlaying);
    f.state("particleCount", &E::particleCount);
    f.operation("Play", &E::play);
    f.operation("Stop", &E::stop);
}

void ParticleEmitter::configure() {
    // Validation comes before sim_ is touched, so a throw leaves an existing simulation as it was.
    if (const std::string why = validateParticleBurst(burst); !why.empty())
        throw DataError(object().path() + ": " + std::string(typeName()) + ": " + why);
    // Resets the existing simulation rather than replacing it, which keeps the one made by
    // whenLoaded in use when whenCreated configures again.
    if (sim_)
        sim_->reset(burst);
    else
        sim_ = std::make_unique<ParticleEmitterSim>(burst);
}

void ParticleEmitter::checkLoaded() const {
    if (const std::string why = validateParticleBurst(burst); !why.empty()) throw DataError(why);
}

// The particle store is made with the scene, so that an emitter first shown mid-play
// allocates nothing; fields out of range are still reported when it is first shown.
void ParticleEmitter::whenLoaded() {
    // Invalid fields are passed over without throwing here; configure() throws for them in
    // whenCreated.
    if (validateParticleBurst(burst).empty()) configure();
}

void ParticleEmitter::whenCreated() { configure(); }

void ParticleEmitter::beforeFirstFrame() {
    if (playOnStart) play();
}

void ParticleEmitter::play() {
    // Covers a call that arrives before any lifecycle hook has built the simulation. An existing
    // one keeps its last configured definition, so changes to burst need configure() first.
    if (!sim_) configure();
    sim_->play();
}

void ParticleEmitter::stop() {
    if (sim_) sim_->stop();
}

bool ParticleEmitter::isPlaying() const { return sim_ && sim_->isPlaying(); }

void ParticleEmitter::setParticles(std::span<const Particle> particles) {
    if (!sim_) configure();
    sim_->setParticles(particles);
}

std::span<const Particle> ParticleEmitter::particles() const {
    return sim_ ? sim_->particles() : std::span<const Particle>{};
}

void ParticleEmitter::everyFrame() {
    if (!sim_ || !sim_->isPlaying()) return;
    // Local particles are simulated around an identity pose, so their positions are relative to
    // the emitter and drawing has to apply the object's transform. World particles take the
    // object's current pose at each step.
    if (simulationSpace == SimulationSpace::Local)
        sim_->simulate(time().deltaTime, Vec3{}, Quat{}, gameRandom(world()));
    else
        sim_->simulate(time().deltaTime, object().position(), object().rotation(), gameRandom(world()));
}

// Works as MeshRenderer::material() does: the first call stops the emitter from following its
// shared material.
Material& ParticleEmitter::ownMaterial() {
    if (!instance_) {
        const Material* shared = material.get();
        instance_ = shared ? shared->instance() : std::make_unique<Material>();
    }
    return *instance_;
}

const Material* ParticleEmitter::drawnMaterial() const { return instance_ ? instance_.get() : material.get(); }

// ---- global textures ----

namespace {

// Global texture name -> render target name, for the running session.
struct GlobalTextures {
    // Holds at most one entry per global name, because publishGlobalTexture replaces a match
    // before it would append. Lookups scan it in order.
    std::vector<std::pair<std::string, std::string>> table;
};

std::vector<std::pair<std::string, std::string>>& globalTextures(World& world) {
    return world.services().get<GlobalTextures>().table;
}

}  // namespace

void publishGlobalTexture(World& world, std::string_view globalName, std::string_view targetName) {
    for (auto& [name, target] : globalTextures(world)) {
        if (name != globalName) continue;
        // Rewrites the string only on a real change, so a camera enabled again with the same
        // target leaves views from globalTextureTarget intact.
        if (target != targetName) target.assign(targetName);
        return;
    }
    globalTextures(world).emplace_back(std::string(globalName), std::string(targetName));
}

// The result views a string inside the table. Publishing another name or changing this target can
// invalidate it, so copy it if it must outlive the next publish.
std::string_view globalTextureTarget(World& world, std::string_view name) {
    for (const auto& [global, target] : globalTextures(world))
        if (global == name) return target;
    return {};
}

// A name published with an empty target counts as absent, just like one never published.
bool hasGlobalTexture(World& world, std::string_view name) { return !globalTextureTarget(world, name).empty(); }

// ---- registration ----

void registerRenderTypes() {
    registerType<Shader>("Shader");
    registerType<Material>("Material");
    registerType<Camera>("Camera");
    registerType<MeshRenderer>("MeshRenderer");
    registerType<SkinnedMesh>("SkinnedMesh");
    registerType<SpriteRenderer>("SpriteRenderer");
    registerType<DirectionalLight>("DirectionalLight");
    registerType<SceneRenderSettings>("SceneRenderSettings");
    registerType<ParticleEmitter>("ParticleEmitter");
    // Lets the canvas obtain a camera's matrix through a callback. The camera is looked up on each
    // call, and an object without one yields nullopt, which the canvas side has to handle.
    Canvas::setCameraProjector([](const SceneObject& object, Vec2 screenSize) -> std::optional<Mat4> {
        const Camera* camera = object.component<Camera>();
        if (!camera) return std::nullopt;
        return camera->viewProjection(screenSize);
    });
}

}  // namespace qf
