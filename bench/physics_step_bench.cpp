#include "platform/physics/physics_world.hpp"

#include <benchmark/benchmark.h>

namespace qf {
namespace {

constexpr float kStep = 0.02f;

// One fixed step of a pile of boxes dropped in a grid onto a ground plane; the warm-up lets the
// pile land, so the timed steps measure resting and still-falling boxes together.
void stepBoxes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PhysicsWorld world;
    ColliderDef ground;
    ground.shape = BoxShape{{200, 0.5f, 200}};
    ground.position = {0, -0.5f, 0};
    world.addCollider(ground);
    const int side = 10;
    for (int i = 0; i < count; ++i) {
        BodyDef body;
        body.position = {float(i % side) * 1.1f, 0.6f + float(i / (side * side)) * 1.1f + float(i % 3) * 0.05f,
                         float((i / side) % side) * 1.1f};
        BodyId id = world.addBody(body);
        ColliderDef box;
        box.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
        box.body = id;
        world.addCollider(box);
    }
    for (int i = 0; i < 30; ++i) world.step(kStep);
    for (auto _ : state) {
        world.step(kStep);
        benchmark::DoNotOptimize(world.events().size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(stepBoxes)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();
