/*
 * Loads fuzzed bytes as a scene into a world of its own and keeps the outcome for the fuzz target
 * to read. FuzzedScene registers the two types, then hands the bytes to a SceneLibrary that works
 * over dataFolder. A DataError ends up as text in error, while any other exception passes through
 * to the target. The folder is written on first use and serves every later input of the process.
 */
#pragma once
// What the scene fuzz targets share: component and asset types whose fields cover every
// field kind and every kind of limit, and a data folder with templates and assets for
// the fuzzed scenes to name (good ones, broken ones, one that includes itself, and a link
// that leads out of the folder).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/data/scene_library.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/types.hpp"

namespace qf {

enum class Mood { Calm, Busy };
inline constexpr EnumMember<Mood> kMoodMembers[] = {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}};
template <>
inline constexpr auto enumMembers<Mood> = std::span<const EnumMember<Mood>>(kMoodMembers);

namespace fuzzing {

class Bundle : public Asset {
public:
    float weight = 1;
    Handle<Bundle> next;
    // Starts with one element, in keeping with the nonEmpty limit below.
    std::vector<float> steps{1};
    static void describe(Fields<Bundle>& f) {
        f.set("weight", &Bundle::weight).positive().set("next", &Bundle::next);
        f.set("steps", &Bundle::steps).nonEmpty().atLeast(0);
    }
};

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
    Handle<Bundle> bundle;
    std::vector<Handle<SceneObject>> list;
    std::vector<float> numbers;
    Actions actions;
    void Poke() {}
    static void describe(Fields<Everything>& f) {
        // A limit belongs to the field set just before it in the chain: positive to f, the range 0
        // to 31 to i, none to b.
        f.set("f", &Everything::f).positive().set("i", &Everything::i).range(0, 31).set("b", &Everything::b);
        f.set("s", &Everything::s).nonEmpty();
        f.set("v2", &Everything::v2)
            .set("v3", &Everything::v3)
            .atLeast(0)
            .set("v4", &Everything::v4)
            .set("q", &Everything::q);
        f.set("c", &Everything::c).set("mask", &Everything::mask).set("mood", &Everything::mood);
        f.set("object", &Everything::object).set("other", &Everything::other).set("bundle", &Everything::bundle);
        f.set("list", &Everything::list).nonEmpty().set("numbers", &Everything::numbers).range(-1, 1);
        f.set("actions", &Everything::actions);
        f.operation("Poke", &Everything::Poke);
    }
};

// The parent folders come first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete before anything reads it.
inline void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Made once per process, under the temporary folder.
inline const std::filesystem::path& dataFolder() {
    static const std::filesystem::path folder = [] {
        namespace fs = std::filesystem;
        // The process id keeps fuzzers that run side by side out of each other's files.
        const fs::path d = fs::temp_directory_path() / ("quillfen-fuzz-data-" + std::to_string(getpid()));
        // Appending to the string makes a sibling of d; joining with a slash would put the link's
        // target inside the folder.
        const fs::path outside = d.string() + "-outside";
        // Its handles point at the child B and at one.json, which in turn names two.json, so one
        // template exercises object, component and asset references.
        writeFile(d / "templates/a.json", R"({"name": "A", "components": [{"type": "Everything", "fields":
            {"object": "B", "other": "B:Everything", "bundle": "assets/one.json"}}],
            "children": [{"name": "B", "components": [{"type": "Everything"}]}]})");
        // Nests a.json one level deeper, so a template is reached through a template.
        writeFile(d / "templates/b.json",
                  R"({"name": "B", "children": [{"name": "In", "template": "templates/a.json"}]})");
        writeFile(d / "templates/loop.json",
                  R"({"name": "L", "children": [{"name": "In", "template": "templates/loop.json"}]})");
        // Well-formed JSON whose f of -1 breaks the positive limit, so the fault shows up in a
        // template and not in the fuzzed text.
        writeFile(d / "templates/broken.json",
                  R"({"name": "X", "components": [{"type": "Everything", "fields": {"f": -1}}]})");
        writeFile(d / "assets/one.json", R"({"type": "Bundle", "fields": {"weight": 2, "next": "assets/two.json"}})");
        writeFile(d / "assets/two.json", R"({"type": "Bundle", "fields": {"steps": [0, 1, 2]}})");
        writeFile(d / "assets/self.json", R"({"type": "Bundle", "fields": {"next": "assets/self.json"}})");
        writeFile(outside / "secret.json", R"({"name": "Secret"})");
        // Passing ec keeps a refused link from throwing; the folder then merely lacks link.json.
        std::error_code ec;
        fs::create_symlink(outside / "secret.json", d / "templates/link.json", ec);
        return d;
    }();
    return folder;
}

inline void registerTypes() {
    // The static's initializer runs once, however many scenes the process builds.
    static const bool done = (registerType<Everything>("Everything"), registerType<Bundle>("Bundle"), true);
    (void)done;
}

inline ProjectSettings settings() {
    ProjectSettings s;
    // One named layer and one tag, so that a fuzzed scene has existing names to hit as well as
    // unknown ones.
    s.layers[5] = "UI";
    s.tags = {"Meta"};
    return s;
}

// The fuzzed bytes loaded as a scene into a fresh world; bad data must end in a DataError.
struct FuzzedScene {
    FuzzedScene(const uint8_t* data, std::size_t size, std::string_view fileName = "fuzz.json") {
        try {
            library.loadSceneText(std::string_view(reinterpret_cast<const char*>(data), size), fileName);
            // Reached only when the load returns, so a scene refused halfway leaves loaded false
            // and must not be run.
            loaded = true;
        } catch (const DataError& e) {
            error = e.what();
        }
    }
    // Members are built in this order, before the constructor's body: the types are registered
    // first, and world exists before library is given it. Reordering them would break that.
    // Destruction runs the other way, library before world.
    bool registered = (registerTypes(), true);
    World world;
    SceneLibrary library{world, settings(), dataFolder()};
    bool loaded = false;
    std::string error;
};

}  // namespace fuzzing
}  // namespace qf
