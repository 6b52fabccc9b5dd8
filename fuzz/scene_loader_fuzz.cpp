// Feeds arbitrary bytes to the scene loader as a scene file, with a few component types
// whose fields cover every field kind. Any outcome but a clean load or a DataError is a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/scene_library.hpp"
#include "platform/scene/types.hpp"

namespace qf {

enum class Mood { Calm, Busy };
inline constexpr EnumMember<Mood> kMoodMembers[] = {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}};
template <>
inline constexpr auto enumMembers<Mood> = std::span<const EnumMember<Mood>>(kMoodMembers);

namespace {

class Everything : public Component {
public:
    float f = 0;
    int i = 0;
    bool b = false;
    std::string s;
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Quat q;
    Color c;
    LayerMask mask;
    Mood mood = Mood::Calm;
    Handle<SceneObject> object;
    Handle<Everything> other;
    std::vector<Handle<SceneObject>> list;
    std::vector<float> numbers;
    Actions actions;
    void Poke() {}
    static void describe(Fields<Everything>& f) {
        f.set("f", &Everything::f).set("i", &Everything::i).set("b", &Everything::b).set("s", &Everything::s);
        f.set("v2", &Everything::v2).set("v3", &Everything::v3).set("v4", &Everything::v4).set("q", &Everything::q);
        f.set("c", &Everything::c).set("mask", &Everything::mask).set("mood", &Everything::mood);
        f.set("object", &Everything::object).set("other", &Everything::other).set("list", &Everything::list);
        f.set("numbers", &Everything::numbers).set("actions", &Everything::actions);
        f.operation("Poke", &Everything::Poke);
    }
};

}  // namespace
}  // namespace qf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qf;
    static const bool registered = (registerType<Everything>("Everything"), true);
    (void)registered;
    World world;
    ProjectSettings settings;
    settings.layers[5] = "UI";
    settings.tags = {"Meta"};
    // Templates and assets resolve under a folder that does not exist: they fail cleanly.
    SceneLibrary library(world, settings, "/nonexistent-fuzz-data");
    try {
        library.loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
        for (int frame = 0; frame < 2; ++frame) world.runFrame(1.0f / 60.0f);
    } catch (const DataError&) {
    }
    return 0;
}
