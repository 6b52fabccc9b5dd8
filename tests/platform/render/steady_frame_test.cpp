// A warmed-up frame must not allocate: counts global operator new while it runs.

// The counting allocator below pairs malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "gl_fixture.hpp"
#include "platform/math/quat.hpp"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
}  // namespace

namespace {
void* countedAlloc(std::size_t size) noexcept {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* countedAllocOrThrow(std::size_t size) {
    if (void* p = countedAlloc(size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The whole plain and array family is replaced so every pairing stays malloc/free (the
// sanitizer checks that new and delete match).
void* operator new(std::size_t size) { return countedAllocOrThrow(size); }
void* operator new[](std::size_t size) { return countedAllocOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace qf::test {
namespace {

class SteadyFrame : public GlTest {};

TEST_F(SteadyFrame, AllocatesNothingAfterWarmUp) {
    GpuMesh box(meshes::box());
    GpuMesh hoop(meshes::torus());
    RenderTarget target(64, 64);
    Environment env;
    env.fog.enabled = true;
    CameraView main = lookingCamera({0, 2, -6}, {0, 0, 0});
    CameraView normals = main;
    normals.mode = ShadingMode::Normals;
    normals.target = &target;
    normals.order = -1;
    const CameraView cams[] = {main, normals};
    Particle sparks[40];
    for (int i = 0; i < 40; ++i) sparks[i].position = {i * 0.1f, 1, 0};

    auto frame = [&] {
        renderer->beginFrame(env);
        for (int i = 0; i < 50; ++i) {
            DrawItem d;
            d.mesh = (i % 2) ? &box : &hoop;
            d.model = Mat4::trs({i * 0.3f - 7, 0, i * 0.5f}, Quat{}, {1, 1, 1});
            d.transparent = i % 5 == 0;
            renderer->draw(d);
        }
        renderer->drawParticles(sparks, ParticleBlend::Additive);
        renderer->drawRect({10, 10, 200, 30}, Color::white(), renderer->sprite(BuiltinSprite::Circle),
                           {FillMode::Radial360, FillOrigin::Top, true, 0.6f});
        renderer->drawText("Coins 1234\nx5", {20, 600}, 24, Color::white(), {HAlign::Left, VAlign::Top});
        renderer->endFrame(cams);
        context->swap();
    };
    for (int i = 0; i < 3; ++i) frame();
    gAllocations = 0;
    gCounting = true;
    frame();
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
}  // namespace qf::test
