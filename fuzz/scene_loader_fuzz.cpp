// Feeds arbitrary bytes to the scene loader as a scene file, with a data folder of
// templates and assets to name. Any outcome but a clean load or a DataError is a bug.
#include "fuzz_scene.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qf::fuzzing::FuzzedScene scene(data, size);
    if (scene.loaded)
        for (int frame = 0; frame < 2; ++frame) scene.world.runFrame(1.0f / 60.0f);
    return 0;
}
