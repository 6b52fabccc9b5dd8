#include "platform/math/random.hpp"

#include <cmath>

#include "platform/math/fmath.hpp"

namespace qf {

namespace {

uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }

constexpr double kTwoPi = 6.283185307179586476925;

}  // namespace

void Random::seed(uint64_t seedValue) {
    uint64_t st = seedValue;
    uint64_t a = splitMix64(st), b = splitMix64(st);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero forever; splitmix makes it practically impossible, but be sure.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::nextU32() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

uint32_t Random::below(uint32_t span) {
    // Multiply-shift with rejection of the short first bucket (Lemire), so no value is favoured.
    uint64_t m = static_cast<uint64_t>(nextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(nextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

int Random::range(int a, int b) {
    if (a == b) return a;
    // The span is computed in 64 bits: b - a can exceed the int range.
    if (a < b) {
        uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
        return static_cast<int>(static_cast<int64_t>(a) + below(span));
    }
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(a) - b);
    return static_cast<int>(static_cast<int64_t>(a) - below(span));
}

double Random::unit() { return static_cast<double>(nextU32()) / 4294967295.0; }

float Random::range(float a, float b) {
    // In double, a + (b - a) * 1 is exactly b, and narrowing keeps the result inside [a, b].
    double lo = a;
    return static_cast<float>(lo + (static_cast<double>(b) - lo) * unit());
}

float Random::value() { return static_cast<float>(unit()); }

Vec2 Random::insideUnitCircle() {
    // Rejection from the square keeps the distribution uniform without trigonometry.
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (sqrLength(p) <= 1.0f) return p;
    }
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (sqrLength(p) <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    // Points too near the centre have no reliable direction; draw again.
    for (;;) {
        Vec3 p = insideUnitSphere();
        float sq = sqrLength(p);
        if (sq > 1e-6f) return p / std::sqrt(sq);
    }
}

Quat Random::rotation() {
    // Three uniforms mapped onto the unit 4-sphere (Shoemake's subgroup method).
    double u1 = unit(), u2 = unit(), u3 = unit();
    double r1 = std::sqrt(1.0 - u1), r2 = std::sqrt(u1);
    double t2 = kTwoPi * u2, t3 = kTwoPi * u3;
    return normalized(Quat{static_cast<float>(r1 * qf::sin(t2)), static_cast<float>(r1 * qf::cos(t2)),
                           static_cast<float>(r2 * qf::sin(t3)), static_cast<float>(r2 * qf::cos(t3))});
}

}  // namespace qf
