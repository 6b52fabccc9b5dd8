#include "platform/app/engine_systems.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/register.hpp"

namespace qf {

void registerEngineTypes() { registerInterfaceTypes(); }

EngineSystems::EngineSystems(World& world, const ProjectSettings& settings, Vec2 screenSize)
    : world_(world), interface_(std::make_unique<InterfaceSystem>()) {
    world_.time().fixedDeltaTime = settings.fixedStep;
    Canvas::setScreenSize(screenSize);
    Canvas::setDefaults(settings.referenceResolution, settings.matchWidthOrHeight);
    // After the input system, which the app adds first: pointer events read this frame's input.
    world_.addSystem(interface_.get());
}

EngineSystems::~EngineSystems() { world_.removeSystem(interface_.get()); }

std::optional<Vec2> elementCentre(World& world, std::string_view path) { return elementScreenCentre(world, path); }

}  // namespace qf
