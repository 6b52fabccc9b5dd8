/*
 * Gives the hoop tests a world they step by hand: SetUp registers the component types and connects
 * the input, buildRoute makes the objects, and frames feeds the input and runs the world once per
 * step. The route, counter and follower pointers are null until buildRoute has run. Time advances
 * only through frames, by a fixed step, so 60 frames are one second.
 */
#pragma once
// A small hoop-flight world built in code: a straight route of hoop models along +Z, the
// follower, and the counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/register.hpp"
#include "hoops/interpolation.hpp"
#include "hoops/percentage_manager.hpp"
#include "hoops/register.hpp"
#include "hoops/waypoints.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/input/input_state.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf::hoopstest {

inline constexpr float frameTime = 1.0f / 60.0f;

// A seed whose first draw of the hoop spacing gives `spacing`.
inline uint64_t seedForSpacing(int spacing) {
    // Has no upper limit: a spacing outside 4 to 19 is never drawn and the loop would not end. The
    // result holds only for the first draw after seeding.
    for (uint64_t seed = 1;; ++seed) {
        Random r(seed);
        if (r.range(4, 20) == spacing) return seed;
    }
}

class HoopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerRenderTypes();
        registerFlowTypes();
        registerHoopsTypes();
        world.setInput(&input);
        face.baseColor = Color{1, 1, 1, 1};
        rim.baseColor = Color{0.9f, 0.2f, 0.1f, 1};
    }

    // Route point k at (0, height(k), step * k), each a torus with two materials.
    void buildRoute(int count, float step = 4, float (*height)(int) = nullptr) {
        SceneObject& routeObject = world.createObject("Route");
        route = &world.addComponent<Waypoints>(routeObject);
        for (int k = 0; k < count; ++k) {
            SceneObject& p = world.createObject("P" + std::to_string(k), &routeObject);
            p.setPosition({0, height ? height(k) : 0.0f, step * static_cast<float>(k)});
            MeshRenderer& m = world.addComponent<MeshRenderer>(p);
            m.mesh = "torus";
            m.materials = {&face, &rim};
            route->waypoints.emplace_back(&p);
        }
        SceneObject& counterObject = world.createObject("Counter");
        counter = &world.addComponent<PercentageManager>(counterObject);
        SceneObject& followerObject = world.createObject("Follower");
        follower = &world.addComponent<Interpolation>(followerObject);
        follower->wp = route;
        follower->percentageManager = counter;
        // Just the start point; Spawn replaces it with the full flight path.
        follower->waypoints = {route->waypoints[0]};
    }
    SceneObject& routePoint(int k) const { return *route->waypoints[static_cast<std::size_t>(k)]; }

    void frames(int count, bool held = false) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            // A held finger is pressed again at the same spot each frame; the first frame without
            // it sends a single release.
            if (held)
                input.touchDown({270, 480});
            else if (input.pointerHeld())
                input.touchUp();
            input.endFeed(frameTime);
            world.runFrame(frameTime);
        }
    }

    // Materials and input are declared before the world, which holds pointers to them, so they are
    // destroyed after it.
    Material face;
    Material rim;
    InputState input;
    World world;
    Waypoints* route = nullptr;
    PercentageManager* counter = nullptr;
    Interpolation* follower = nullptr;
};

}  // namespace qf::hoopstest
