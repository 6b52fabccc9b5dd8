#pragma once

// Seedable deterministic random numbers: the same seed gives the same sequence on every platform and
// standard library (the generator and all range mappings are implemented here, not borrowed from <random>).

#include <cstdint>

#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"

namespace qf {

// xoshiro128** with its state filled from the seed by splitmix64.
class Random {
public:
    explicit Random(uint64_t seedValue = 1) { seed(seedValue); }

    void seed(uint64_t seedValue);

    uint32_t nextU32();

    // Integer in [a, b), b excluded; a when a == b. When b < a the range is mirrored: (b, a].
    int range(int a, int b);

    // Float in [a, b] with both ends reachable; a > b is allowed and gives a value in [b, a].
    float range(float a, float b);

    // Float in [0, 1], both ends included.
    float value();

    // Uniform over the disc / ball of radius 1 (boundary included).
    Vec2 insideUnitCircle();
    Vec3 insideUnitSphere();
    // Uniform direction: a point on the sphere of radius 1.
    Vec3 onUnitSphere();
    // Uniformly distributed rotation.
    Quat rotation();

private:
    // [0, 1] in double; kept wide so float ranges can map both ends exactly.
    double unit();
    // Unbiased integer in [0, span); span > 0.
    uint32_t below(uint32_t span);

    uint32_t s_[4] = {};
};

}  // namespace qf
