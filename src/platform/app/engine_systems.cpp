/*
 * Joins a world to the interface, physics and sound systems for as long as an EngineSystems lives.
 * The interface and physics systems are owned here, while the sound system and its device belong
 * to the engine, so both the engine and the world must outlive this object.
 */
#include "platform/app/engine_systems.hpp"

#include "platform/anim/animator_component.hpp"
#include "platform/app/engine.hpp"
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

EngineSystems::EngineSystems(Engine& engine, World& world, const ProjectSettings& settings,
                             const std::filesystem::path& dataDir, Vec2 screenSize, bool withSound)
    : engine_(engine),
      world_(world),
      interface_(std::make_unique<InterfaceSystem>()),
      physics_(std::make_unique<PhysicsSystem>(world, settings)) {
    engine_.audio().soundFolder = dataDir / "scenes";
    // Failing to open the output is only logged, and the run goes on without sound.
    if (withSound) {
        std::string why;
        if (!engine_.openSound(why)) logWarning("no sound: " + why);
    }
    Canvas::setScreenSize(world_, screenSize);
    Canvas::setDefaults(world_, settings.referenceResolution, settings.matchWidthOrHeight);
    // After the input system, which the app adds first: pointer events read this frame's input.
    world_.addSystem(interface_.get());
    world_.addSystem(physics_.get());
    world_.addSystem(&engine_.audio().system);
}

EngineSystems::~EngineSystems() {
    // This body runs before the members are freed, so the interface system leaves the world while
    // it still exists. The sound system must be taken out by hand because it lives on in the
    // engine.
    world_.removeSystem(&engine_.audio().system);
    world_.removeSystem(interface_.get());
    engine_.audio().device.reset();
}

std::optional<Vec2> elementCentre(World& world, std::string_view path) { return elementScreenCentre(world, path); }

}  // namespace qf
