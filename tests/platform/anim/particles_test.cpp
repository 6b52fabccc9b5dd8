/*
 * Steps ParticleEmitterSim by hand and inspects the live particles it exposes. The Emitter helper
 * pairs a simulation with its own seeded Random and passes both, with a fixed position and a
 * rotation, through each simulate call. Emission needs play first; stop ends emission only, and
 * isPlaying stays true until the remaining particles are gone too. The last test covers
 * validateParticleBurst, which answers with an empty string or a message naming the field.
 */
#include "platform/anim/particles.hpp"
#include "platform/math/fmath.hpp"
#include "platform/math/numeric.hpp"

#include "../../alloc/heap_counter.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qf {
namespace {

// Three different non-zero values, so a dropped offset or swapped axes would show.
constexpr Vec3 kOrigin{1, 2, 3};

struct Emitter {
    ParticleEmitterSim sim;
    // Each emitter draws from its own generator with the same seed, so two emitters with equal
    // definitions and steps get equal draws, however their runs are interleaved.
    Random random{7};
    explicit Emitter(const ParticleBurstDef& def) : sim(def) {}
    void run(float seconds, float step = 0.1f, Quat rot = Quat::identity()) {
        // Rounds the step count because a float quotient can land just below a whole number, and
        // truncating it would lose a step.
        for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i) sim.simulate(step, kOrigin, rot, random);
    }
};

ParticleBurstDef longLived() {
    ParticleBurstDef d;
    // Ten seconds outlasts the runs that use this definition, so their particle counts depend on
    // emission alone.
    d.lifetime = {10, 10};
    return d;
}

TEST(ParticleEmitterSim, BurstEmitsCountOnceAtThePose) {
    ParticleBurstDef d = longLived();
    d.count = 12;
    d.shape = EmitShape::Point;
    d.speed = {0, 0};
    d.size = {0.2f, 0.4f};
    Emitter e(d);
    EXPECT_FALSE(e.sim.isPlaying());
    e.run(0.1f);
    EXPECT_FALSE(e.sim.isPlaying()) << "nothing happens before play";
    EXPECT_TRUE(e.sim.particles().empty());

    e.sim.play();
    // Long enough that a burst which wrongly repeated would show up as more than 12 particles.
    e.run(3.0f);
    ASSERT_EQ(e.sim.particles().size(), 12u);
    for (const Particle& p : e.sim.particles()) {
        EXPECT_EQ(p.position, kOrigin);
        EXPECT_GE(p.size.x, 0.2f);
        EXPECT_LE(p.size.x, 0.4f);
        // x and z come out equal, so the size is not drawn separately for these axes.
        EXPECT_EQ(p.size.x, p.size.z);
    }
}

TEST(ParticleEmitterSim, ParticlesDieAfterTheirLifetimeThenPlayingEnds) {
    ParticleBurstDef d;
    d.count = 20;
    d.lifetime = {0.5f, 1.0f};
    d.duration = 0.2f;
    d.colourStart = Color::white();
    d.colourEnd = Color::clear();
    Emitter e(d);
    e.sim.play();
    e.run(0.1f);
    ASSERT_EQ(e.sim.particles().size(), 20u);
    e.run(0.4f);  // 0.5 s: the shortest lives may be over, the longest not
    // The 0.2 s of emission are long over; the particles still alive keep the emitter playing.
    EXPECT_TRUE(e.sim.isPlaying());
    for (const Particle& p : e.sim.particles()) EXPECT_LT(p.colour.a, 1.0f) << "colour blends towards the end colour";
    // Past both the emission time and the longest lifetime of 1.0 s, so nothing is left to keep it
    // playing.
    e.run(0.6f);  // 1.1 s
    EXPECT_TRUE(e.sim.particles().empty());
    EXPECT_FALSE(e.sim.isPlaying());
}

TEST(ParticleEmitterSim, ShapesAimAlongTheEmitterRotation) {
    // Turned 90 degrees about Y, the emitter's forward is world +X.
    const Quat rot = Quat::fromEuler(0, 90, 0);
    const Vec3 forward = rot * Vec3::forward();
    struct Case {
        EmitShape shape;
        float maxDegrees;
    };
    // The limits leave 0.1 degree for rounding: a point emitter shoots straight along forward, a
    // cone strays up to coneAngle from it.
    for (Case c : {Case{EmitShape::Point, 0.1f}, Case{EmitShape::Cone, 20.1f}}) {
        ParticleBurstDef d = longLived();
        d.count = 50;
        d.shape = c.shape;
        d.coneAngle = 20;
        d.speed = {1, 2};
        Emitter e(d);
        e.sim.play();
        // The whole burst leaves in this one step, so this rotation alone sets the directions.
        e.run(0.1f, 0.1f, rot);
        e.run(0.5f, 0.1f, Quat::identity());  // later turns of the emitter do not steer live particles
        ASSERT_EQ(e.sim.particles().size(), 50u);
        for (const Particle& p : e.sim.particles()) {
            Vec3 dir = normalized(p.position - kOrigin);
            // Rounding can push the dot product of two unit vectors slightly past 1, which is
            // outside the domain of acos, hence the clamp.
            float degrees = qf::acos(std::clamp(dot(dir, forward), -1.0f, 1.0f)) * kRad2Deg;
            EXPECT_LE(degrees, c.maxDegrees) << int(c.shape);
        }
    }
}

TEST(ParticleEmitterSim, GravityPullsDown) {
    ParticleBurstDef d = longLived();
    d.count = 1;
    d.speed = {0, 0};
    d.gravity = 10;
    Emitter e(d);
    e.sim.play();
    // The error of stepping is about g * t * step / 2, here 0.05, within the tolerance. The
    // default step of 0.1 would be off by about 0.5 and fail.
    e.run(1.0f, 0.01f);
    // Stepped integration lands close to the exact fall of g t^2 / 2 = 5.
    EXPECT_NEAR(e.sim.particles()[0].position.y, kOrigin.y - 5.0f, 0.1f);
}

TEST(ParticleEmitterSim, RateAndLoopTimeline) {
    // Rate only, one half-second cycle: about 100/s * 0.5 s, then no more.
    ParticleBurstDef rated = longLived();
    // No burst, so each particle counted below comes from the rate.
    rated.count = 0;
    rated.rate = 100;
    rated.duration = 0.5f;
    Emitter r(rated);
    r.sim.play();
    r.run(1.0f, 0.01f);
    EXPECT_NEAR(double(r.sim.particles().size()), 50.0, 1.0);

    // Looping burst: one at each cycle start (0, 0.5, 1.0 s); stop ends emission but not the particles.
    ParticleBurstDef looped = longLived();
    looped.count = 5;
    looped.duration = 0.5f;
    looped.loop = true;
    Emitter l(looped);
    l.sim.play();
    l.run(1.2f);
    EXPECT_EQ(l.sim.particles().size(), 15u);
    l.sim.stop();
    // Without the stop, the cycle starts at 1.5 and 2.0 s would have added ten more.
    l.run(1.0f);
    EXPECT_EQ(l.sim.particles().size(), 15u);
    EXPECT_TRUE(l.sim.isPlaying());
    // Emission has already stopped, so removing the particles ends playing at once.
    l.sim.clear();
    EXPECT_FALSE(l.sim.isPlaying());

    // Playing again while alive restarts the cycle and adds a burst (a pooled emitter reused early).
    l.sim.play();
    l.run(0.1f);
    // Only 0.1 s into the cycle, so the second five can come only from the restart; the next cycle
    // would start at 0.5 s. The first five survive it, giving 10.
    l.sim.play();
    l.run(0.1f);
    EXPECT_EQ(l.sim.particles().size(), 10u);
}

TEST(ParticleEmitterSim, CapacityBoundsEmission) {
    ParticleBurstDef d = longLived();
    d.count = 1000;
    d.maxParticles = 16;
    Emitter e(d);
    e.sim.play();
    e.run(0.1f);
    // The surplus of the burst is dropped without an error.
    EXPECT_EQ(e.sim.particles().size(), 16u);
}

TEST(ParticleEmitterSim, SetParticlesReplacesAndTheyStayPut) {
    ParticleBurstDef d;
    d.count = 30;
    d.lifetime = {0.2f, 0.5f};
    d.gravity = 9.81f;
    Emitter e(d);
    e.sim.play();
    e.run(0.1f);
    ASSERT_EQ(e.sim.particles().size(), 30u);

    const Particle placed[] = {{{0, 0, 0}, {1, 2, 3}, Color::red()}, {{5, 5, 5}, {1, 1, 1}, Color::blue()}};
    e.sim.setParticles(placed);
    ASSERT_EQ(e.sim.particles().size(), 2u);
    // Ends emission, so only the two placed particles can keep the emitter playing from here on.
    e.sim.stop();
    e.run(0.4f);
    ASSERT_EQ(e.sim.particles().size(), 2u) << "placed particles live for the longest lifetime";
    for (size_t i = 0; i < 2; ++i) {
        // Exact equality despite the gravity set above: placed particles are not moved by the
        // simulation.
        EXPECT_EQ(e.sim.particles()[i].position, placed[i].position);
        EXPECT_EQ(e.sim.particles()[i].size, placed[i].size);
        EXPECT_EQ(e.sim.particles()[i].colour, placed[i].colour);
    }
    EXPECT_TRUE(e.sim.isPlaying());
    // 0.6 s after placing, past the longest lifetime of 0.5 s.
    e.run(0.2f);
    EXPECT_FALSE(e.sim.isPlaying());

    // More than the capacity: the rest are dropped.
    std::vector<Particle> many(size_t(d.maxParticles) + 10);
    e.sim.setParticles(many);
    EXPECT_EQ(e.sim.particles().size(), size_t(d.maxParticles));
}

TEST(ParticleEmitterSim, SameSeedSameEffectAndNoAllocation) {
    ParticleBurstDef d;
    d.count = 40;
    d.rate = 200;
    d.loop = true;
    d.lifetime = {0.3f, 0.8f};
    d.speed = {1, 3};
    d.radius = 0.5f;
    Emitter a(d), b(d);
    a.sim.play();
    b.sim.play();
    a.run(0.5f);
    // Counting starts before b has taken a step, so its first burst is covered too: particle
    // storage must be ready before the first simulate.
    const heap::Count count;
    b.run(0.5f);
    // b runs in the same two parts as a, so both take 25 equal steps and make the same draws.
    b.run(2.0f);
    a.run(2.0f);
    EXPECT_EQ(count.made(), 0);
    ASSERT_EQ(a.sim.particles().size(), b.sim.particles().size());
    ASSERT_FALSE(a.sim.particles().empty());
    for (size_t i = 0; i < a.sim.particles().size(); ++i)
        EXPECT_EQ(a.sim.particles()[i].position, b.sim.particles()[i].position);
}

TEST(ValidateParticleBurst, NamesTheField) {
    struct Case {
        const char* mentions;
        void (*breakIt)(ParticleBurstDef&);
    };
    const Case cases[] = {
        {"count", [](ParticleBurstDef& d) { d.count = -1; }},
        {"lifetime",
         [](ParticleBurstDef& d) {
             d.lifetime = {2, 1};
         }},
        {"lifetime",
         [](ParticleBurstDef& d) {
             d.lifetime = {0, 0};
         }},
        {"size",
         [](ParticleBurstDef& d) {
             d.size = {-1, 1};
         }},
        {"cone angle", [](ParticleBurstDef& d) { d.coneAngle = 200; }},
        {"duration", [](ParticleBurstDef& d) { d.duration = 0; }},
        {"rate", [](ParticleBurstDef& d) { d.rate = -5; }},
        {"capacity", [](ParticleBurstDef& d) { d.maxParticles = 0; }},
    };
    // The defaults must pass, otherwise the cases below could fail for a reason other than the
    // field they change.
    EXPECT_EQ(validateParticleBurst(ParticleBurstDef{}), "");
    for (const Case& c : cases) {
        ParticleBurstDef d;
        c.breakIt(d);
        std::string err = validateParticleBurst(d);
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.mentions << " -> '" << err << "'";
    }
}

}  // namespace
}  // namespace qf
