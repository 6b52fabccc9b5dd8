/*
 * Checks particle definitions and simulates one emitter. play() arms a burst, and simulate() then
 * ages, moves and removes live particles before it emits the burst and those owed by the rate, so
 * newcomers first move in the next step. Drawn data and motion sit in two parallel vectors, and
 * each insertion or removal must touch both at the same index. The caller supplies the random
 * generator.
 */
#include "platform/anim/particles.hpp"

#include "platform/math/fmath.hpp"
#include "platform/math/numeric.hpp"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

bool validRange(FloatRange r, float lowest) {
    return std::isfinite(r.min) && std::isfinite(r.max) && r.min >= lowest && r.min <= r.max;
}

// A fixed range takes no number from the generator, so fixing or widening one range shifts the
// numbers that later draws receive.
float draw(FloatRange r, Random& random) { return r.min == r.max ? r.min : random.range(r.min, r.max); }

}  // namespace

std::string validateParticleBurst(const ParticleBurstDef& d) {
    if (d.count < 0) return "count must not be negative";
    if (!validRange(d.lifetime, 0.0f) || d.lifetime.max <= 0.0f)
        return "lifetime must be a range above 0 with min <= max";
    if (!validRange(d.speed, -1e9f)) return "speed must be a range with min <= max";
    if (!validRange(d.size, 0.0f)) return "size must be a range of at least 0 with min <= max";
    if (!std::isfinite(d.gravity)) return "gravity must be a number";
    // Written as a negated condition so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(d.coneAngle >= 0.0f && d.coneAngle <= 180.0f)) return "cone angle must be within 0..180 degrees";
    if (!(d.radius >= 0.0f && std::isfinite(d.radius))) return "radius must not be negative";
    if (!(d.duration > 0.0f && std::isfinite(d.duration))) return "duration must be above 0";
    if (!(d.rate >= 0.0f && std::isfinite(d.rate))) return "rate must not be negative";
    if (d.maxParticles <= 0) return "capacity must be above 0";
    return {};
}

ParticleEmitterSim::ParticleEmitterSim(const ParticleBurstDef& def) { reset(def); }

void ParticleEmitterSim::reset(const ParticleBurstDef& def) {
    def_ = def;
    stop();
    time_ = 0.0f;
    rateCarry_ = 0.0f;
    clear();
    // Emission fills up to the store's capacity, so it must be exactly the configured one.
    const size_t capacity = static_cast<size_t>(std::max(def_.maxParticles, 1));
    if (particles_.capacity() == capacity && motion_.capacity() == capacity) return;
    particles_ = {};
    motion_ = {};
    particles_.reserve(capacity);
    motion_.reserve(capacity);
}

void ParticleEmitterSim::play() {
    emitting_ = true;
    // The burst waits for the next simulate(), which supplies the pose. A stop() before then
    // cancels it.
    burstDue_ = true;
    time_ = 0.0f;
    rateCarry_ = 0.0f;
}

void ParticleEmitterSim::stop() {
    emitting_ = false;
    burstDue_ = false;
}

void ParticleEmitterSim::clear() {
    particles_.clear();
    motion_.clear();
}

void ParticleEmitterSim::setParticles(std::span<const Particle> particles) {
    // Clears before copying, so the given span must not view this emitter's own particles().
    clear();
    const size_t n = std::min(particles.size(), particles_.capacity());
    for (size_t i = 0; i < n; ++i) {
        particles_.push_back(particles[i]);
        motion_.push_back({Vec3{}, 0.0f, std::max(def_.lifetime.max, 0.0f), true});
    }
}

// Swap with the last: order does not matter for additive particle drawing, and it keeps removal O(1).
void ParticleEmitterSim::remove(size_t i) {
    particles_[i] = particles_.back();
    motion_[i] = motion_.back();
    particles_.pop_back();
    motion_.pop_back();
}

void ParticleEmitterSim::simulate(float dt, Vec3 emitterPos, Quat emitterRot, Random& random) {
    dt = std::max(dt, 0.0f);

    for (size_t i = 0; i < particles_.size();) {
        Motion& m = motion_[i];
        m.age += dt;
        if (m.age >= m.lifetime) {
            // The last particle now sits in slot i, so i is not advanced and that one is aged in
            // this same step. The reference m no longer belongs to the removed particle.
            remove(i);
            continue;
        }
        if (!m.placed) {
            // Velocity changes before position: from rest with gravity 10 and dt 0.1, y velocity
            // becomes -1 and the particle drops 0.1 in this step.
            m.velocity.y -= def_.gravity * dt;
            particles_[i].position += m.velocity * dt;
            particles_[i].velocity = m.velocity;
            // Age is below lifetime here, so the divisor is above 0 and the blend stays under 1.
            particles_[i].colour = lerp(def_.colourStart, def_.colourEnd, m.age / m.lifetime);
        }
        ++i;
    }

    if (!emitting_) return;
    if (burstDue_) {
        emit(def_.count, emitterPos, emitterRot, random);
        burstDue_ = false;
    }
    // Rate emission covers only the part of this step inside the cycle, unless the cycle repeats.
    const float end = time_ + dt;
    // With duration 1, time_ 0.9 and dt 0.2, a single cycle covers only 0.1 s. At a rate of 25
    // that adds 2.5, so 2 are emitted and 0.5 is carried over.
    const float covered = def_.loop ? dt : std::max(std::min(end, def_.duration) - time_, 0.0f);
    rateCarry_ += def_.rate * covered;
    const float whole = std::floor(rateCarry_);
    rateCarry_ -= whole;
    emit(static_cast<int>(whole), emitterPos, emitterRot, random);

    time_ = end;
    if (time_ >= def_.duration) {
        if (def_.loop && def_.duration > 0.0f) {
            // Keeps the overshoot: a duration of 1 and a time of 1.1 continue at 0.1, so the cycle
            // does not drift with the step size.
            time_ = std::fmod(time_, def_.duration);
            emit(def_.count, emitterPos, emitterRot, random);
        } else {
            emitting_ = false;
        }
    }
}

void ParticleEmitterSim::emit(int n, Vec3 emitterPos, Quat emitterRot, Random& random) {
    // Limiting n to the free capacity keeps push_back from reallocating. A count of 0 or less
    // emits nothing.
    const int room = static_cast<int>(particles_.capacity() - particles_.size());
    n = std::min(n, room);
    // The cone draws the cosine of its angle, not the angle, because equal cosine steps cover
    // equal areas of a sphere. A 60 degree cone draws from 0.5 to 1; 180 degrees reaches every
    // direction.
    const float cosCone = qf::cos(def_.coneAngle * kDeg2Rad);
    for (int k = 0; k < n; ++k) {
        // Draw in a fixed order so one seed always gives the same effect.
        float lifetime = std::max(draw(def_.lifetime, random), 1e-4f);
        float speed = draw(def_.speed, random);
        float size = draw(def_.size, random);

        Vec3 offset{};
        Vec3 dir = Vec3::forward();
        switch (def_.shape) {
            case EmitShape::Point:
                break;
            case EmitShape::Sphere:
                offset = random.insideUnitSphere() * def_.radius;
                dir = random.onUnitSphere();
                break;
            case EmitShape::Cone: {
                // Uniform over the spherical cap around +Z.
                float cosTheta = random.range(cosCone, 1.0f);
                float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
                float phi = random.range(0.0f, 2.0f * kPi);
                dir = {sinTheta * qf::cos(phi), sinTheta * qf::sin(phi), cosTheta};
                break;
            }
        }

        const Vec3 velocity = emitterRot * dir * speed;
        particles_.push_back({emitterPos + emitterRot * offset, Vec3{size, size, size}, def_.colourStart, velocity});
        motion_.push_back({velocity, 0.0f, lifetime, false});
    }
}

}  // namespace qf
