/*
 * Holds the project's settings with their built-in defaults and reads them from one data file.
 * parse starts from a default object and overwrites what the file names, refusing unknown
 * top-level, physics and interface keys. A shared place string follows the walk through the file,
 * so that one catch at the end can put the file and the setting in front of any problem. The scene
 * rotation is kept aside during the walk and turned into build indices last, against the finished
 * build list.
 */
#include "platform/data/project_settings.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/data/read_file.hpp"
#include "platform/scene/data_value.hpp"

namespace qf {

using json = nlohmann::json;

// These defaults stand for whatever the file leaves out, since parse fills in an object made here.
ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    // All 32 bits of every row are set, so each layer starts out colliding with all layers, itself
    // included.
    layerCollisions.fill(0xffffffffu);
    axes = {{"Horizontal", "left", "right", "a", "d", 3, 3, true}, {"Vertical", "down", "up", "s", "w", 3, 3, true}};
    buttons = {{"Jump", "space", ""}, {"Dash", "leftshift", ""}};
}

// Unnamed slots are skipped, so an empty name finds nothing rather than the first free layer. If
// two layers share a name, the lower number wins.
std::optional<int> ProjectSettings::layerIndex(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layers[static_cast<std::size_t>(i)].empty() && layers[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

bool ProjectSettings::hasTag(std::string_view tag) const {
    // No tag at all is valid without being listed in the settings.
    if (tag.empty()) return true;
    for (const auto& t : tags)
        if (t == tag) return true;
    return false;
}

namespace {

// Each entry is a build index or a scene's name (its file name without folder and extension,
// or the file as the build list writes it); a scene may appear once, so "the one after the
// active scene" is always a single answer.
std::vector<int> resolveRotation(DataValue list, const std::vector<std::string>& buildScenes, std::string& place) {
    std::vector<int> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The caller's string is updated before each entry is read, so an error thrown below is
        // reported as, say, sceneRotation[2].
        place = "sceneRotation[" + std::to_string(i) + "]";
        const DataValue e = list[i];
        int index = -1;
        if (e.isString()) {
            const std::string name = e.asString();
            // The first match ends the search, so of two scenes with the same stem the earlier one
            // is taken. A listed scenes/cave.json answers to both cave and scenes/cave.json.
            for (std::size_t b = 0; b < buildScenes.size() && index < 0; ++b)
                if (buildScenes[b] == name || std::filesystem::path(buildScenes[b]).stem() == name)
                    index = static_cast<int>(b);
            if (index < 0) throw DataError("no scene named \"" + name + "\" in the build list");
        } else {
            const int64_t n = e.asInteger();
            // The range is checked in 64 bits before narrowing, so a huge number cannot wrap round
            // into a valid index.
            if (n < 0 || n >= static_cast<int64_t>(buildScenes.size()))
                throw DataError("build index " + std::to_string(n) + " is outside the build list (it has " +
                                std::to_string(buildScenes.size()) + ")");
            index = static_cast<int>(n);
        }
        // Compared after resolving, so an index and a name that mean the same scene count as a
        // repeat.
        if (std::find(out.begin(), out.end(), index) != out.end())
            throw DataError("the scene " + buildScenes[static_cast<std::size_t>(index)] +
                            " is already in the rotation");
        out.push_back(index);
    }
    return out;
}

}  // namespace

ProjectSettings ProjectSettings::loadFile(const std::filesystem::path& file) {
    return parse(readDataFile(file), file.string());
}

ProjectSettings ProjectSettings::parse(std::string_view text, std::string_view fileName) {
    // Parsed outside the try, as these errors already carry the file name. The tree must outlive
    // the values made from it below, the saved rotation among them.
    const json root = parseDataText(text, fileName);
    ProjectSettings s;
    std::string place;
    try {
        const DataValue v(&root);
        if (!v.isObject()) throw DataError("expected an object");
        std::optional<DataValue> rotation;
        v.forEachMember([&](std::string_view key, DataValue m) {
            place = std::string(key);
            if (key == "layers") {
                // {"8": "Checkpoint", ...}: layer numbers are part of saved data, so they are explicit.
                m.forEachMember([&](std::string_view k, DataValue name) {
                    place = "layers." + std::string(k);
                    int index = -1;
                    try {
                        index = std::stoi(std::string(k));
                    } catch (...) {}
                    // Writing the number back must give the same text. Keys such as 08 or 8x both
                    // read as 8 but differ from "8" and are refused, so one layer cannot be
                    // spelled in several ways. A key that is no number leaves -1 and fails too.
                    if (index < 0 || index > 31 || std::to_string(index) != k)
                        throw DataError("layer numbers go from 0 to 31");
                    s.layers[static_cast<std::size_t>(index)] = name.asString();
                });
            } else if (key == "tags") {
                for (std::size_t i = 0; i < m.size(); ++i) s.tags.push_back(m[i].asString());
            } else if (key == "buildScenes") {
                for (std::size_t i = 0; i < m.size(); ++i) s.buildScenes.push_back(m[i].asString());
            } else if (key == "sceneRotation") {
                // Resolved once the whole file is read: the build list may come after it.
                if (!m.isArray() || m.size() == 0)
                    throw DataError("expected a non-empty list of build indices or scene names");
                rotation.emplace(m);
            } else if (key == "comment") {
            } else if (key == "targetFrameRate") {
                s.targetFrameRate = static_cast<int>(m.asInteger());
            } else if (key == "physics") {
                m.forEachMember([&](std::string_view k, DataValue p) {
                    place = "physics." + std::string(k);
                    if (k == "fixedStep") {
                        s.fixedStep = static_cast<float>(p.asNumber());
                        // Put as a negated range so that NaN, which fails every comparison, is
                        // refused as well. The lower bound itself is refused and 1 is accepted.
                        if (!(s.fixedStep > 0.0001f && s.fixedStep <= 1))
                            throw DataError("fixed step must be in (0.0001, 1]");
                    } else if (k == "gravity") {
                        if (!p.isArray() || p.size() != 3) throw DataError("expected [x, y, z]");
                        s.gravity = {static_cast<float>(p[0].asNumber()), static_cast<float>(p[1].asNumber()),
                                     static_cast<float>(p[2].asNumber())};
                    } else if (k == "velocityIterations") {
                        s.velocityIterations = static_cast<int>(p.asInteger());
                    } else if (k == "ignoreCollisions") {
                        for (std::size_t i = 0; i < p.size(); ++i) {
                            const DataValue pair = p[i];
                            if (!pair.isArray() || pair.size() != 2) throw DataError("expected [layer, layer] pairs");
                            // Looked up among the layer names filled in so far, so the layers must
                            // be visited before physics.
                            auto a = s.layerIndex(pair[0].asString());
                            auto b = s.layerIndex(pair[1].asString());
                            if (!a || !b) throw DataError("unknown layer in an ignored pair");
                            // Cleared in both rows to keep the table symmetric, so a lookup may
                            // start from either layer. Ignoring 3 with 8 clears bit 8 (0x100) of
                            // row 3 and bit 3 (0x8) of row 8. A pair naming one layer twice stops
                            // it colliding with itself.
                            s.layerCollisions[static_cast<std::size_t>(*a)] &= ~(1u << *b);
                            s.layerCollisions[static_cast<std::size_t>(*b)] &= ~(1u << *a);
                        }
                    } else {
                        throw DataError("unknown physics setting");
                    }
                });
            } else if (key == "interface") {
                m.forEachMember([&](std::string_view k, DataValue p) {
                    place = "interface." + std::string(k);
                    if (k == "referenceResolution") {
                        if (!p.isArray() || p.size() != 2) throw DataError("expected [width, height]");
                        s.referenceResolution = {static_cast<float>(p[0].asNumber()),
                                                 static_cast<float>(p[1].asNumber())};
                    } else if (k == "matchWidthOrHeight") {
                        s.matchWidthOrHeight = static_cast<float>(p.asNumber());
                    } else {
                        throw DataError("unknown interface setting");
                    }
                });
            } else if (key == "axes") {
                // A list in the file replaces the built-in axes instead of adding to them, so an
                // empty list leaves none.
                s.axes.clear();
                for (std::size_t i = 0; i < m.size(); ++i) {
                    place = "axes[" + std::to_string(i) + "]";
                    const DataValue a = m[i];
                    AxisSetting ax;
                    // A missing name is read as a null value and gets the same answer as an
                    // explicit null. The optional keys below keep the defaults of AxisSetting when
                    // absent.
                    ax.name = a.member("name").value_or(nullValue()).asString();
                    if (auto x = a.member("negative")) ax.negative = x->asString();
                    if (auto x = a.member("positive")) ax.positive = x->asString();
                    if (auto x = a.member("altNegative")) ax.altNegative = x->asString();
                    if (auto x = a.member("altPositive")) ax.altPositive = x->asString();
                    if (auto x = a.member("sensitivity")) ax.sensitivity = static_cast<float>(x->asNumber());
                    if (auto x = a.member("gravity")) ax.gravity = static_cast<float>(x->asNumber());
                    if (auto x = a.member("snap")) ax.snap = x->asBool();
                    s.axes.push_back(ax);
                }
            } else if (key == "buttons") {
                // As with the axes, the file's list replaces Jump and Dash entirely.
                s.buttons.clear();
                for (std::size_t i = 0; i < m.size(); ++i) {
                    place = "buttons[" + std::to_string(i) + "]";
                    const DataValue b = m[i];
                    ButtonSetting bt;
                    bt.name = b.member("name").value_or(nullValue()).asString();
                    if (auto x = b.member("key")) bt.key = x->asString();
                    if (auto x = b.member("alt")) bt.alt = x->asString();
                    s.buttons.push_back(bt);
                }
            } else {
                throw DataError("unknown setting");
            }
        });
        // Done inside the try, with place handed over, so that a bad entry is reported under its
        // own position in the list.
        if (rotation) s.sceneRotation = resolveRotation(*rotation, s.buildScenes, place);
    } catch (const DataError& e) {
        // place still holds the setting being read when the error was thrown, which gives messages
        // of the form "file: physics.gravity: problem".
        throw DataError(std::string(fileName) + ": " + place + ": " + e.what());
    }
    return s;
}

}  // namespace qf
