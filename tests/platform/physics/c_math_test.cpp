// Bullet's float math comes from platform/math in this executable, not from the C library: the
// shared Bullet resolves these names through the process's global scope, where the executable's
// definitions come first.
#include <btBulletDynamicsCommon.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/math/fmath.hpp"

namespace qf {
namespace {

std::uint32_t bits(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(CMath, EveryNameBulletCallsBindsToOurs) {
    struct Name {
        const char* name;
        void* ours;
    };
    const Name names[] = {
        {"sinf", reinterpret_cast<void*>(&::sinf)},       {"cosf", reinterpret_cast<void*>(&::cosf)},
        {"sincosf", reinterpret_cast<void*>(&::sincosf)}, {"tanf", reinterpret_cast<void*>(&::tanf)},
        {"asinf", reinterpret_cast<void*>(&::asinf)},     {"acosf", reinterpret_cast<void*>(&::acosf)},
        {"atan2f", reinterpret_cast<void*>(&::atan2f)},   {"powf", reinterpret_cast<void*>(&::powf)},
        {"expf", reinterpret_cast<void*>(&::expf)},       {"logf", reinterpret_cast<void*>(&::logf)},
    };
    for (const Name& n : names) {
        EXPECT_EQ(dlsym(RTLD_DEFAULT, n.name), n.ours) << n.name << " is not the executable's";
        // The C library's own stays behind ours, so the lookup above is not trivially true.
        void* next = dlsym(RTLD_NEXT, n.name);
        EXPECT_NE(next, nullptr) << n.name;
        EXPECT_NE(next, n.ours) << n.name;
    }
}

// Bullet's inline wrappers, and atan2 from inside the shared library (a hinge's angle is atan2 of
// two dot products that are exact for unit frames), give qf's bits, also where the C library
// would round the other way.
TEST(CMath, BulletResultsEqualOursBitwise) {
    using CF = float (*)(float);
    const auto libAtan2 = reinterpret_cast<float (*)(float, float)>(dlsym(RTLD_NEXT, "atan2f"));
    const auto libAcos = reinterpret_cast<CF>(dlsym(RTLD_NEXT, "acosf"));
    const auto libSin = reinterpret_cast<CF>(dlsym(RTLD_NEXT, "sinf"));
    ASSERT_TRUE(libAtan2 && libAcos && libSin);

    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, nullptr);
    btRigidBody a(info), b(info);
    btHingeConstraint hinge(a, b, btTransform::getIdentity(), btTransform::getIdentity());
    const btTransform identity = btTransform::getIdentity();

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-20, 20), unit(-1, 1);
    int libDiffers = 0;
    for (int i = 0; i < 200000; ++i) {
        const float x = angle(rng), u = unit(rng), y = unit(rng), z = unit(rng);
        ASSERT_EQ(bits(btSin(x)), bits(qf::sin(x))) << x;
        ASSERT_EQ(bits(btCos(x)), bits(qf::cos(x))) << x;
        ASSERT_EQ(bits(btAcos(u)), bits(qf::acos(u))) << u;
        ASSERT_EQ(bits(btAsin(u)), bits(qf::asin(u))) << u;
        ASSERT_EQ(bits(btPow(z * 10, 3)), bits(qf::pow(z * 10, 3.0f))) << z;
        btTransform t;
        t.getBasis().setValue(0, y, 0, 0, z, 0, 0, 0, 1);  // column 1 is (y, z, 0)
        ASSERT_EQ(bits(hinge.getHingeAngle(identity, t)), bits(qf::atan2(y, z))) << y << ", " << z;
        libDiffers += bits(libSin(x)) != bits(qf::sin(x)) || bits(libAcos(u)) != bits(qf::acos(u)) ||
                      bits(libAtan2(y, z)) != bits(qf::atan2(y, z));
    }
    RecordProperty("c_library_differs", libDiffers);
}

}  // namespace
}  // namespace qf
