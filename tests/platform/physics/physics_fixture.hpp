#pragma once
// A world with a physics system and a scene library, and a component that records the contact
// and character-hit notifications of its object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/world.hpp"

namespace qf::physicstest {

class Recorder : public Component, public CharacterHitHandler {
public:
    static void describe(Fields<Recorder>&) {}

    struct Heard {
        bool trigger;
        Contact contact;
    };
    std::vector<Heard> heard;
    std::vector<CharacterMoverHit> hits;
    // Runs after recording, for handlers that change the scene.
    std::function<void(const Contact&)> onContact;

    void triggerEntered(const Contact& c) override { note(true, c); }
    void collisionEntered(const Contact& c) override { note(false, c); }
    void characterHit(const CharacterMoverHit& hit) override { hits.push_back(hit); }

    int count(bool trigger) const {
        int n = 0;
        for (const Heard& h : heard) n += h.trigger == trigger;
        return n;
    }
    int triggers() const { return count(true); }
    int collisions() const { return count(false); }

private:
    void note(bool trigger, const Contact& c) {
        // Stored before the callback runs, so a handler that reads the counts finds this event
        // already included.
        heard.push_back({trigger, c});
        if (onContact) onContact(c);
    }
};

inline ProjectSettings testSettings() {
    ProjectSettings s;
    // Equals the frame time run() passes, so frames and fixed steps advance at the same rate.
    s.fixedStep = 1.0f / 60;
    return s;
}

// A world with its physics system, and a library that loads scenes from text into it.
struct PhysicsScene {
    PhysicsScene() {
        registerPhysicsTypes();
        registerType<Recorder>("Recorder");
        world.addSystem(&physics);
    }

    void load(std::string_view sceneText) { library.loadSceneText(sceneText, "test.json"); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.runFrame(1.0f / 60);
    }
    SceneObject& at(std::string_view path) {
        SceneObject* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    template <class T>
    T& get(std::string_view path) {
        T* c = at(path).component<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // Declaration order matters: world and settings must be built before physics and library,
    // which take them in their constructors, and are destroyed after them.
    World world;
    ProjectSettings settings = testSettings();
    PhysicsSystem physics{world, settings};
    SceneLibrary library{world, settings, "."};
};

class PhysicsSceneTest : public ::testing::Test, protected PhysicsScene {};

}  // namespace qf::physicstest
