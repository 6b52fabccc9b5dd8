#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts heap allocations while armed, to hold the stepping loop to its no-allocation promise.
namespace {
std::atomic<bool> gArmed{false};
std::atomic<int> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (gArmed.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qf {
namespace {

TEST(StepAllocationTest, SteadySteppingDoesNotAllocate) {
    PhysicsWorld w;
    ColliderDef ground;
    ground.shape = BoxShape{{20, 0.5f, 20}};
    ground.position = {0, -0.5f, 0};
    w.addCollider(ground);
    ColliderDef trig;
    trig.shape = BoxShape{{20, 0.5f, 20}};
    trig.position = {0, 2, 0};
    trig.trigger = true;
    w.addCollider(trig);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 40; ++i) {
        BodyDef bd;
        bd.position = {float(i % 8) * 1.5f - 6, 1.0f + float(i / 8) * 1.2f, 0};
        BodyId b = w.addBody(bd);
        ColliderDef c;
        c.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
        c.body = b;
        w.addCollider(c);
        bodies.push_back(b);
    }
    // Warm up: contacts appear, pools and lists reach their working size.
    for (int i = 0; i < 120; ++i) w.step(0.02f);
    gAllocations = 0;
    gArmed = true;
    for (int i = 0; i < 60; ++i) {
        w.addVelocityChange(bodies[i % bodies.size()], {0, 0.5f, 0});
        w.step(0.02f);
    }
    gArmed = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
}  // namespace qf
