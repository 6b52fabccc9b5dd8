// Feeds arbitrary bytes to the scene loader and dumps what loaded: the dump must be JSON
// that reads back, and a second dump of the same state must be the same text.
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fuzz_scene.hpp"
#include "platform/app/dump.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qf::fuzzing::FuzzedScene scene(data, size);
    if (!scene.loaded) return 0;
    scene.world.runFrame(1.0f / 60.0f);
    const std::string dump = qf::dumpState(scene.world, {});
    if (!nlohmann::json::accept(dump) || qf::dumpState(scene.world, {}) != dump) std::abort();
    return 0;
}
