#pragma once
// Project settings: layer and tag names, physics, the build list of scenes, input bindings
// and the interface reference resolution. Read from scenes/project.json.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/time.hpp"

namespace qf {

struct AxisSetting {
    std::string name;
    std::string negative, positive, altNegative, altPositive;  // key names
    float sensitivity = 3, gravity = 3;
    bool snap = true;
};

struct ButtonSetting {
    std::string name;
    std::string key, alt;
};

struct ProjectSettings {
    std::array<std::string, 32> layers;  // empty: unnamed
    std::vector<std::string> tags;
    std::vector<std::string> buildScenes;  // files relative to the data folder
    // Build indices that Continue walks through in turn; empty: the plain next-index rule.
    std::vector<int> sceneRotation;
    // Seconds per physics step; the physics system writes it into the world's clock, which owns it.
    float fixedStep = Time{}.fixedDeltaTime;
    Vec3 gravity{0, -9.81f, 0};
    int velocityIterations = 6;
    // Bit j of entry i: layers i and j collide. Every pair collides unless told otherwise.
    std::array<uint32_t, 32> layerCollisions;
    std::vector<AxisSetting> axes;
    std::vector<ButtonSetting> buttons;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0 matches width, 1 height
    int targetFrameRate = 60;

    ProjectSettings();
    // Throws DataError with the file and the place in it.
    static ProjectSettings loadFile(const std::filesystem::path& file);
    static ProjectSettings parse(std::string_view text, std::string_view fileName);

    std::optional<int> layerIndex(std::string_view name) const;
    bool hasTag(std::string_view tag) const;
};

}  // namespace qf
