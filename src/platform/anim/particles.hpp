#pragma once

#include "platform/math/color.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/math/vec.hpp"

#include <span>
#include <string>
#include <vector>

namespace qf {

/// Inclusive range a value is drawn from, uniformly, once per particle.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

/// Where particles start and which way they fly, in the emitter's frame (+Z is its forward).
enum class EmitShape {
    Point,   ///< from the emitter's position, straight along its forward axis
    Sphere,  ///< from anywhere inside a ball of `radius`, in any direction
    Cone,    ///< from the emitter's position, within `coneAngle` of its forward axis
};

/// What an emitter spawns and when. Times in seconds, distances in world units.
struct ParticleBurstDef {
    /// Particles emitted at once at the start of each play (and of each loop).
    int count = 10;
    FloatRange lifetime{1.0f, 1.0f};
    FloatRange speed{1.0f, 1.0f};
    FloatRange size{0.1f, 0.1f};
    /// Colour at birth, blended linearly towards `colourEnd` over each particle's life.
    Color colourStart = Color::white();
    Color colourEnd = Color::white();
    /// Downward acceleration, world units per second squared.
    float gravity = 0.0f;
    EmitShape shape = EmitShape::Sphere;
    /// Half-angle of the cone, degrees.
    float coneAngle = 25.0f;
    /// Radius of the sphere shape.
    float radius = 0.0f;
    /// Length of one emission cycle.
    float duration = 1.0f;
    bool loop = false;
    /// Particles emitted per second during the cycle, in addition to the burst.
    float rate = 0.0f;
    /// Capacity, reserved up front; emission beyond it is dropped.
    int maxParticles = 256;
};

/// Describes the first out-of-range field of the definition; empty when it is usable.
std::string validateParticleBurst(const ParticleBurstDef& def);

/// A particle as it is drawn: size per axis (x the width, y the height, z the length of a
/// stretched segment) and the velocity that stretched drawing lines it up with.
struct Particle {
    Vec3 position;
    Vec3 size;
    Color colour;
    Vec3 velocity{};
};

/// Simulation of one particle emitter. It places particles in the frame of the pose it is given:
/// world space when given the emitter's world pose (moving the emitter later does not drag them
/// along), or the emitter's own space when given the identity. Drawing reads particles().
class ParticleEmitterSim {
public:
    explicit ParticleEmitterSim(const ParticleBurstDef& def);

    /// Starts over as if just made from `def`; keeps its particle store when the capacity is unchanged.
    void reset(const ParticleBurstDef& def);

    /// Starts (or restarts) an emission cycle; particles already alive carry on.
    void play();
    /// Ends emission; particles already alive run out their lives.
    void stop();
    /// Removes every particle at once.
    void clear();
    /// True while emitting or while any particle is alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }

    /// Ages and moves the particles, then emits those due this step from the emitter's current pose.
    /// Does not allocate.
    void simulate(float dt, Vec3 emitterPos, Quat emitterRot, Random& random);

    /// Replaces every particle with the given ones (up to the capacity). They stay where they are put,
    /// keep their colour and live for the longest configured lifetime, unless replaced again first.
    void setParticles(std::span<const Particle> particles);

    std::span<const Particle> particles() const { return particles_; }
    const ParticleBurstDef& definition() const { return def_; }

private:
    struct Motion {
        Vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        bool placed = false;  // set by setParticles: no motion, fixed colour
    };

    void emit(int n, Vec3 emitterPos, Quat emitterRot, Random& random);
    void remove(size_t i);

    ParticleBurstDef def_;
    std::vector<Particle> particles_;
    std::vector<Motion> motion_;  // parallel to particles_
    bool emitting_ = false;
    bool burstDue_ = false;
    float time_ = 0.0f;
    float rateCarry_ = 0.0f;  // fraction of a particle owed by the rate
};

}  // namespace qf
