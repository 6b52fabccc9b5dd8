// A warmed-up frame must not allocate: counts every heap allocation of this thread while it
// runs, apart from the GL driver's own inside its calls.

#include "../../alloc/heap_counter.hpp"
#include "gl_fixture.hpp"
#include "platform/math/quat.hpp"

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

    // Captures everything by reference and submits the same work on each call, so whatever storage
    // the warm-up calls made the renderer grow is already large enough for the measured call.
    auto frame = [&] {
        renderer->beginFrame(env);
        for (int i = 0; i < 50; ++i) {
            DrawItem d;
            d.mesh = (i % 2) ? &box : &hoop;
            d.model = Mat4::trs({i * 0.3f - 7, 0, i * 0.5f}, Quat{}, {1, 1, 1});
            // Multiples of 5 are transparent: 10 of the 50 items, five hoops (0, 10, ... 40) and
            // five boxes (5, 15, ... 45), so both meshes appear in both kinds.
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
    heap::setDriverLoaded();
    heap::countOnlyThisThread();
    for (int i = 0; i < 3; ++i) frame();
    // Constructed after the three warm-up frames, so their allocations stay out of the figure.
    // Nothing else may go between here and the check, or its allocations would be counted as the
    // frame's.
    const heap::Count count;
    frame();
    EXPECT_EQ(count.made(), 0);
}

}  // namespace
}  // namespace qf::test
