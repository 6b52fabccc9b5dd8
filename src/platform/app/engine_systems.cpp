#include "platform/app/engine_systems.hpp"

#include "platform/anim/animator_component.hpp"
#include "platform/audio/audio_components.hpp"
#include "platform/kits/log.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/register.hpp"

namespace qf {

void registerEngineTypes() {
    registerInterfaceTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerAnimationTypes();
}

EngineSystems::EngineSystems(World& world, const ProjectSettings& settings, const std::filesystem::path& dataDir,
                             Vec2 screenSize, bool withSound)
    : world_(world),
      interface_(std::make_unique<InterfaceSystem>()),
      physics_(std::make_unique<PhysicsSystem>(world, settings)) {
    setSoundFolder(dataDir / "scenes");
    if (withSound) {
        std::string why;
        if (!openAudioDevice(why)) logWarning("no sound: " + why);
    }
    world_.time().fixedDeltaTime = settings.fixedStep;
    Canvas::setScreenSize(screenSize);
    Canvas::setDefaults(settings.referenceResolution, settings.matchWidthOrHeight);
    // After the input system, which the app adds first: pointer events read this frame's input.
    world_.addSystem(interface_.get());
    world_.addSystem(physics_.get());
    world_.addSystem(&audioSystem());
}

EngineSystems::~EngineSystems() {
    world_.removeSystem(&audioSystem());
    world_.removeSystem(interface_.get());
    closeAudioDevice();
}

std::optional<Vec2> elementCentre(World& world, std::string_view path) { return elementScreenCentre(world, path); }

}  // namespace qf
