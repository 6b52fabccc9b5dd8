/*
 * Runs the jet as a per-frame pipeline: a ray gives the length, the length a segment count, and
 * the segments go to the particle emitter while the material gets the matching start, end and
 * distance. Prepare has to find the emitter and its material and size the buffer before that can
 * draw. UpdateSaver switches the pipeline off; DisablePrepare sets it and starts the dissolve,
 * which runs on separately in everyFrame. Rearm undoes both when a level is prepared. Other code
 * reads the result of the last ray through landedOn.
 */
#include "feedback/water_laser.hpp"

#include <algorithm>
#include <cmath>

#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/math/numeric.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

// Colours of particles are stored in 8-bit channels.
Color eightBit(Color c) {
    // Clamps, then snaps to the nearest of 256 levels: 0.5 becomes 127.5, rounds to 128 and
    // returns as about 0.502.
    auto q = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Vec4 point(Vec3 p) { return {p.x, p.y, p.z, 0}; }

}  // namespace

void WaterLaser::describe(Fields<WaterLaser>& f) {
    f.set("laserScale", &WaterLaser::laserScale).atLeast(0);
    f.set("laserColor", &WaterLaser::laserColor);
    f.set("HitEffect", &WaterLaser::HitEffect);
    f.set("FlashEffect", &WaterLaser::FlashEffect);
    f.set("HitOffset", &WaterLaser::HitOffset);
    f.set("MaxLength", &WaterLaser::MaxLength).atLeast(0);
    f.set("waterLayer", &WaterLaser::waterLayer);
    f.set("characterWater", &WaterLaser::characterWater);
    f.state("UpdateSaver", &WaterLaser::UpdateSaver);
    f.state("laserPS", &WaterLaser::laserPS);
    f.state("Flash", &WaterLaser::Flash);
    f.state("Hit", &WaterLaser::Hit);
    f.state("particleCount", &WaterLaser::particleCount);
    f.state("particlesPositions", &WaterLaser::particlesPositions);
    f.state("dissovleTimer", &WaterLaser::dissovleTimer);
    f.state("startDissovle", &WaterLaser::startDissovle);
    // These three have no field here: their getters read the values back from the material.
    f.state("distance", &WaterLaser::materialDistance);
    f.state("endPoint", &WaterLaser::materialEndPoint);
    f.state("dissolve", &WaterLaser::materialDissolve);
    f.operation("Prepare", &WaterLaser::Prepare);
    f.operation("StopWater", &WaterLaser::StopWater);
    f.operation("DisablePrepare", &WaterLaser::DisablePrepare);
}

// Prepare runs here as well as in Rearm, so a jet enabled in the middle of a level has its
// material and buffer without waiting for the next preparation.
void WaterLaser::whenEnabled() {
    Prepare();
    listen<&WaterLaser::Rearm>(world().events<GameManagerEvents>().OnPrepareLevel);
}

// Each list is cleared before its root is checked, so a missing effect leaves it empty. gathered_
// records that the search was made, since an empty list alone can't tell.
void WaterLaser::gatherEmitters() {
    auto gather = [](const Handle<SceneObject>& root, std::vector<Handle<ParticleEmitter>>& out) {
        out.clear();
        SceneObject* o = root.get();
        if (!o) return;
        std::vector<ParticleEmitter*> found;
        o->componentsInChildren(found, false);
        out.assign(found.begin(), found.end());
    };
    gather(FlashEffect, Flash);
    gather(HitEffect, Hit);
    gathered_ = true;
}

void WaterLaser::beforeFirstFrame() {
    PhysicsSystem* physics = PhysicsSystem::of(world());
    const int player = physics ? physics->layerNamed("Player") : -1;
    if (player >= 0) {
        object().setLayer(player);
        for (SceneObject* child : object().children()) child->setLayer(player);
    }
    // Builds a mask with only the player's bit cleared: layer 3 gives ~(1 << 3). Without a
    // "Player" layer nothing is excluded. With characterWater set, waterLayer stays as configured.
    if (!characterWater) waterLayer.bits = player >= 0 ? ~(1u << player) : LayerMask::all().bits;
    laserPS = object().component<ParticleEmitter>();
    gatherEmitters();
}

// May run before beforeFirstFrame, through whenEnabled or the level event, so it looks up whatever
// is still missing itself. Repeated calls are fine: the buffer only grows, and the scale is
// written to the material again.
void WaterLaser::Prepare() {
    if (!laserPS.get()) laserPS = object().component<ParticleEmitter>();
    if (!gathered_) gatherEmitters();
    ParticleEmitter* emitter = laserPS.get();
    laserMat = emitter ? &emitter->ownMaterial() : nullptr;
    // Room for the most segments the emitter can show, made once: no frame allocates.
    const std::size_t room = emitter ? static_cast<std::size_t>(emitter->definition().maxParticles) : 0;
    if (particles.size() < room) {
        particles.resize(room);
        particlesPositions.reserve(room);
    }
    if (laserMat) laserMat->setFloat("_Scale", laserScale);
}

int WaterLaser::segmentCount(float length) const {
    const ParticleEmitter* emitter = laserPS.get();
    const double cap = emitter ? emitter->definition().maxParticles : 0;
    // Each segment is two laserScale long and a partial one counts as whole: length 5 at scale 1
    // gives ceil(2.5) = 3. EPSILON keeps the divisor above zero.
    const double n = std::ceil(static_cast<double>(length) / (2.0 * std::max(laserScale, EPSILON)));
    // A zero scale or a huge length would ask for more segments than anything can hold.
    if (!(n > 0)) return 0;
    // The cap is applied while n is still a double, because converting a huge value to int first
    // would be undefined. Without an emitter the cap is 0, and so is the count.
    return static_cast<int>(std::min(n, cap));
}

// Lays segment i at z = 2 * i * laserScale, so scale 0.5 puts segment 3 at z = 3. The last one may
// reach past the jet's end; the material's "_Distance" carries the exact length.
void WaterLaser::AddParticles() {
    const Color colour = eightBit(laserColor);
    // particles has one entry per segment only after Prepare; this bound keeps the writes inside
    // it.
    const int n = std::min(particleCount, static_cast<int>(particles.size()));
    particlesPositions.clear();
    for (int i = 0; i < n; ++i) {
        const Vec3 p{0, 0, 2.0f * static_cast<float>(i) * laserScale};
        particlesPositions.push_back(p);
        particles[static_cast<std::size_t>(i)] = {p, {0.001f, 0.001f, 2.0f * laserScale}, colour, {}};
    }
    if (ParticleEmitter* emitter = laserPS.get())
        emitter->setParticles(std::span<const Particle>(particles.data(), static_cast<std::size_t>(n)));
}

void WaterLaser::stopPlaying(std::vector<Handle<ParticleEmitter>>& emitters) {
    for (const auto& h : emitters)
        if (ParticleEmitter* e = h.get(); e && e->isPlaying()) e->stop();
}

// Called on every frame the jet lands, so emitters already playing are left alone.
void WaterLaser::startIdle(std::vector<Handle<ParticleEmitter>>& emitters) {
    for (const auto& h : emitters)
        if (ParticleEmitter* e = h.get(); e && !e->isPlaying()) e->play();
}

void WaterLaser::everyFrame() {
    ParticleEmitter* emitter = laserPS.get();
    if (time().timeScale < 0.5f) {
        // Slowed time cuts the jet for good, not just for this frame: nothing in this class raises
        // MaxLength again, so it has to be set from outside.
        MaxLength = 0;
        if (emitter) emitter->stop();
    } else if (MaxLength < 0.1f && emitter) {
        emitter->stop();
    }

    // Once UpdateSaver is set, the segments and the stream's start and end keep their last values,
    // so the jet dissolves in the shape it had.
    if (emitter && !UpdateSaver) {
        const Vec3 start = object().position();
        const Vec3 forward = object().forward();
        if (laserMat) laserMat->setVector("_StartPoint", point(start));
        PhysicsSystem* physics = PhysicsSystem::of(world());
        std::optional<RaycastHit> hit;
        // With no length no ray is cast, and the miss branch below then hands the emitter zero
        // segments, which empties it.
        if (physics && MaxLength > 0) hit = physics->raycast(start, forward, MaxLength, waterLayer);
        SceneObject* effect = HitEffect.get();
        landed_ = hit ? hit->object : Handle<SceneObject>{};
        if (hit) {
            particleCount = segmentCount(hit->distance);
            AddParticles();
            if (laserMat) {
                laserMat->setFloat("_Distance", hit->distance);
                laserMat->setVector("_EndPoint", point(hit->point));
            }
            if (effect) {
                // The normal lifts the effect off the surface, so lookAt turns it back towards the
                // point of impact.
                effect->setPosition(hit->point + hit->normal * HitOffset);
                // At no offset the effect sits on the point itself and has no way to face.
                effect->lookAt(hit->point);
                startIdle(Hit);
                startIdle(Flash);
            }
        } else {
            const float reach = std::max(MaxLength, 0.0f);
            const Vec3 end = start + forward * reach;
            // The distance to the end is the reach, forward being a unit axis: measured, it
            // would overflow when squared for a huge length and pick up rounding for a whole one.
            const float length = reach;
            particleCount = segmentCount(length);
            AddParticles();
            if (laserMat) {
                laserMat->setFloat("_Distance", length);
                laserMat->setVector("_EndPoint", point(end));
            }
            if (effect) {
                effect->setPosition(end);
                stopPlaying(Hit);
            }
        }
    }

    // Kept outside the block above because DisablePrepare turns that block off just as the
    // dissolve begins. The value grows by 5 per second, reaching 1 after 0.2 s.
    if (startDissovle) {
        dissovleTimer += time().deltaTime;
        if (laserMat) laserMat->setFloat("_Dissolve", 5.0f * dissovleTimer);
    }
    if (world().input().keyPressed(Key::Space)) stopPlaying(Hit);
}

// Leaves UpdateSaver and MaxLength as they are, so a later everyFrame that still has length to
// draw writes the distance and the landing again. For a lasting stop, MaxLength must be 0 too.
void WaterLaser::StopWater() {
    if (ParticleEmitter* e = laserPS.get()) e->stop();
    if (laserMat) laserMat->setFloat("_Distance", 0);
    // No water, nothing splashing where it landed nor glowing at the nozzle.
    stopPlaying(Hit);
    stopPlaying(Flash);
    landed_ = {};
}

// Prepare comes first so that laserMat is current when the dissolve is cleared on it. MaxLength
// and the object's parent are not touched.
void WaterLaser::Rearm() {
    Prepare();
    UpdateSaver = false;
    startDissovle = false;
    dissovleTimer = 0;
    if (laserMat) laserMat->setFloat("_Dissolve", 0);
}

void WaterLaser::DisablePrepare() {
    // Detached, the frozen jet no longer follows the object that carried it.
    object().setParent(nullptr, true);
    startDissovle = true;
    dissovleTimer = 0;
    UpdateSaver = true;
    // everyFrame stops updating landed_ from here on, so the last target would otherwise still be
    // reported as hit.
    landed_ = {};
    if (FlashEffect.get() && HitEffect.get()) {
        stopPlaying(Hit);
        stopPlaying(Flash);
    }
}

SceneObject* WaterLaser::landedOn() const { return landed_.get(); }

float WaterLaser::materialDistance() const { return laserMat ? laserMat->getFloat("_Distance") : 0.0f; }
Vec4 WaterLaser::materialEndPoint() const { return laserMat ? laserMat->getVector("_EndPoint") : Vec4{}; }
float WaterLaser::materialDissolve() const { return laserMat ? laserMat->getFloat("_Dissolve") : 0.0f; }

}  // namespace qf
