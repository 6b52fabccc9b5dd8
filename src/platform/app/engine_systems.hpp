#pragma once
// The engine's own systems that every run has (the interface; physics and drawing hook in
// here too), and the registration of the engine's component types. The app owns one of
// these for the life of a world and takes its systems out of the world before it goes.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/data/project_settings.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/world.hpp"

namespace qf {

class Engine;
class InterfaceSystem;
class PhysicsSystem;

// Every engine component and asset type, by name, for scene data (idempotent).
void registerEngineTypes();

class EngineSystems {
public:
    EngineSystems(Engine& engine, World& world, const ProjectSettings& settings, const std::filesystem::path& dataDir,
                  Vec2 screenSize, bool withSound);
    ~EngineSystems();
    EngineSystems(const EngineSystems&) = delete;
    EngineSystems& operator=(const EngineSystems&) = delete;

private:
    Engine& engine_;
    World& world_;
    std::unique_ptr<InterfaceSystem> interface_;
    std::unique_ptr<PhysicsSystem> physics_;  // adds itself to the world and leaves it when destroyed
};

// The centre of the interface element at a scene path, in screen pixels: what @PATH in an
// input timeline stands for.
std::optional<Vec2> elementCentre(World& world, std::string_view path);

}  // namespace qf
