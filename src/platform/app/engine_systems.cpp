#include "platform/app/engine_systems.hpp"

namespace qf {

EngineSystems::EngineSystems(World& world, const ProjectSettings& settings, Vec2) : world_(world) {
    world_.time().fixedDeltaTime = settings.fixedStep;
}

EngineSystems::~EngineSystems() = default;

std::optional<Vec2> elementCentre(World& world, std::string_view path) {
    SceneObject* o = world.find(path);
    if (!o) return std::nullopt;
    return Vec2{o->position().x, o->position().y};
}

}  // namespace qf
