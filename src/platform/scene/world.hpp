#pragma once
// The world: the objects of the loaded scene and of the ones kept across loads, the clock,
// routines, deferred destruction and scene changes, and the frame loop that drives them.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class InputState;
class PreferenceStore;
class Random;

// A service the frame loop drives at fixed points: input, physics, drawing, the store.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void gatherInput(World&) {}
    // One fixed step of the simulation, after every component's per-step work;
    // delivers that step's contact notifications.
    virtual void physicsStep(World&, float /*step*/) {}
    virtual void render(World&) {}
    virtual void endFrame(World&) {}
    // An object left the world, or went inactive: forget what points at it.
    virtual void objectDeactivated(SceneObject&) {}
    // A scene has been built and its components started: work its first frame would otherwise
    // do (building colliders, say) can be done now, before play.
    virtual void sceneLoaded(World&) {}
};

// The stages of a frame of the loop, in order, for a tool that times them.
enum class FrameStage : uint8_t { Input, Physics, Updates, Drawing, End };
inline constexpr int kFrameStages = 5;

class FrameStageClock {
public:
    virtual void stageBegins(FrameStage stage) = 0;
    virtual void frameEnds() = 0;

protected:
    ~FrameStageClock() = default;
};

// How a one-per-scene component takes its place as the world's instance of its type.
enum class InstancePolicy {
    NewestWins,          // each one created replaces the one before
    FirstWins,           // while one is live, later ones stay alive but unpublished
    FirstOnly,           // while one is live, later ones destroy their own object
    FirstSurvivesLoads,  // as FirstOnly, and the published one is kept across scene loads
};

// Builds a scene by build index into the world; set by whoever knows the scene files.
using SceneBuilder = std::function<void(World&, int buildIndex)>;

class World {
public:
    // A world with a fresh set of services of its own.
    World();
    // A world on the services of the engine that runs it; they must outlive the world.
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Adds a component; when the object is active it is created and enabled at once.
    Component& addComponent(SceneObject& object, const TypeInfo& type);
    template <class T>
    T& addComponent(SceneObject& object) {
        return static_cast<T&>(addComponent(object, *TypeTag<T>::info));
    }
    // Copies an object with its children and components; references inside the copied
    // hierarchy point at the copies. The copy keeps the original's active state.
    SceneObject& copy(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& copy(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Removed at the end of the frame; until then it is still there and live.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    void keepAcrossScenes(SceneObject& object);

    const std::vector<SceneObject*>& roots() const { return roots_; }
    SceneObject* find(std::string_view path) const;  // "/Root/Child"
    // The first object made with the tag that is active and not being destroyed; looked up in
    // an index kept by tag, not by a walk of the level.
    SceneObject* findWithTag(std::string_view tag) const;
    // Every live component, in the order they were added.
    const std::vector<Component*>& components() const { return components_; }

    // Template objects belong to no scene: they are never active and never run.
    SceneObject& createTemplateRoot(std::string name);
    void destroyTemplate(SceneObject& root);

    // Frame loop.
    void runFrame(float frameSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // Scene changes by build index; the load happens at the end of the frame.
    void setSceneBuilder(SceneBuilder builder, int sceneCount);
    void loadScene(int buildIndex);  // now: used at start-up and by tests
    // Tells the systems that a scene is built; loadScene() does, a loader of a scene file by
    // another way calls it once the file is in.
    void sceneLoaded();
    void requestSceneLoad(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    int sceneCount() const { return sceneCount_; }
    int loadedSceneCount() const { return activeScene_ >= 0 ? 1 : 0; }
    // The order in which Continue takes the player through the build list (empty: none given).
    void setSceneRotation(std::vector<int> rotation) { sceneRotation_ = std::move(rotation); }
    const std::vector<int>& sceneRotation() const { return sceneRotation_; }
    const std::string& sceneName() const { return sceneName_; }
    void setSceneName(std::string name) { sceneName_ = std::move(name); }

    // Builders of a scene add objects in bulk and then start them together, so that every
    // component is created and enabled before any reaches its first frame.
    void beginBulkLoad();
    void endBulkLoad();
    // A load that failed: every root added since `before` goes at once, unstarted.
    void abandonBulkLoad(const std::vector<SceneObject*>& before);

    // Systems and services.
    Services& services() const { return *services_; }
    void addSystem(WorldSystem* system);
    void removeSystem(WorldSystem* system);
    const std::vector<WorldSystem*>& systems() const { return systems_; }
    // A system the world's code finds by its type (its physics, say); it sets itself, and
    // clears itself when it goes.
    template <class T>
    void setSystemOf(T* system) {
        for (auto& [key, held] : typedSystems_)
            if (key == &kTypeKey<T>) {
                held = system;
                return;
            }
        typedSystems_.emplace_back(&kTypeKey<T>, system);
    }
    template <class T>
    T* systemOf() const {
        for (const auto& [key, held] : typedSystems_)
            if (key == &kTypeKey<T>) return static_cast<T*>(held);
        return nullptr;
    }
    InputState& input();
    void setInput(InputState* input) { input_ = input; }
    PreferenceStore& store();
    bool hasStore() const { return store_ != nullptr; }
    void setStore(PreferenceStore* store) { store_ = store; }

    // One-per-scene components, published under their type in their creation moment; one that
    // has gone reads as none. publish() says whether the component is the published one.
    template <class T>
    T* instance() const {
        for (const InstanceEntry& e : instances_)
            if (e.key == &kTypeKey<T>) return static_cast<T*>(e.component.get());
        return nullptr;
    }
    template <class T>
    bool publish(T& component, InstancePolicy policy) {
        return publish(&kTypeKey<T>, component, policy);
    }

    // The events one kind of component publishes: one set per world, made on first use and
    // kept until the world goes, so they outlast any one publisher and reach listeners kept
    // across scene loads.
    template <class Set>
    Set& events() {
        for (const auto& e : eventSets_)
            if (e.key == &kTypeKey<Set>) return static_cast<HeldSet<Set>&>(*e.set).set;
        auto held = std::make_unique<HeldSet<Set>>();
        Set& set = held->set;
        eventSets_.push_back({&kTypeKey<Set>, std::move(held)});
        return set;
    }

    // Routines.
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(Component& owner);
    std::size_t routineCount() const { return routines_.size(); }

    // Where real time comes from; headless runs keep the default, which advances by the
    // unscaled frame time so that replays stay deterministic.
    void setRealClock(std::function<double()> clock) { realClock_ = std::move(clock); }
    // Told as each stage of a frame begins; none by default.
    void setStageClock(FrameStageClock* clock) { stageClock_ = clock; }

    // Watched objects whose pose or layer changed since the watcher last took them (see
    // SceneObject::watchPose); the watcher clears the list.
    std::vector<Handle<SceneObject>>& watchedChanges() { return watchedChanges_; }

    // Changes whenever an object is made, moved in the tree, switched on or off or destroyed,
    // or a component is added, enabled, disabled or destroyed. Never repeats across worlds, so
    // a cache of something found by walking the tree can key on it alone.
    uint64_t treeStamp() const { return treeStamp_; }
    void treeChanged();

    // For the pieces of the engine that must know whether a physics step is running.
    bool inPhysicsStep() const { return inPhysicsStep_; }
    // Whether runFrame is under way; false at start-up loads and between frames.
    bool inFrame() const { return inFrame_; }

private:
    friend class SceneObject;
    friend class Component;
    // An address per type, to key what the world keeps by type without a registry.
    template <class T>
    static inline const char kTypeKey = 0;
    struct InstanceEntry {
        const void* key;
        Handle<Component> component;
    };
    struct HeldSetBase {
        virtual ~HeldSetBase() = default;
    };
    template <class Set>
    struct HeldSet final : HeldSetBase {
        Set set;
    };
    struct EventSetEntry {
        const void* key;
        std::unique_ptr<HeldSetBase> set;
    };
    bool publish(const void* key, Component& component, InstancePolicy policy);

    struct RoutineEntry {
        Routine::HandleType handle;
        Handle<Component> owner;
        bool stopped = false;    // asked to stop; destroyed once it is not running
        bool executing = false;  // inside resume(): must not be destroyed yet
    };

    void registerComponent(Component& c);
    void startComponent(Component& c);  // created + enabled if the object is active
    void enableComponent(Component& c);
    void disableComponent(Component& c, bool stopRoutines = true);
    void runFirstFrames();
    template <class Fn>
    void forEachRunning(int moment, Fn&& fn);
    // Puts a component into, or takes it out of, the lists of the moments it implements, as
    // it starts or stops running (live, started, not going away).
    void refreshRunning(Component& c);
    void joinWorld(Component& c);
    void resumeRoutines(bool endOfFrame);
    void resume(std::size_t entryIndex);
    void sweepRoutines();
    void flushDestroyed();
    void destroyNow(SceneObject& object);
    void destroyTrees(std::span<SceneObject* const> trees);
    void unloadScene();
    void objectDeactivated(SceneObject& object);
    SceneObject& copyTree(const SceneObject& original, SceneObject* parent, std::vector<std::pair<Live*, Live*>>& map);

    // Declared first so that they outlive everything the world holds.
    std::unique_ptr<Services> ownServices_;
    Services* services_ = nullptr;
    std::vector<EventSetEntry> eventSets_;
    std::vector<InstanceEntry> instances_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;
    // The running components of each repeating moment (physics step, frame, after frame),
    // in the order they joined; changed as they start, stop and go.
    std::vector<Component*> running_[3];
    uint64_t nextOrder_ = 1;
    uint64_t runningVersion_ = 0;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<Handle<Component>> pendingStart_;
    // The objects of each tag in the order they were made, so a lookup by tag walks only those.
    friend class SceneObject;
    void indexTag(SceneObject& object, bool add);
    void eraseRemovedObjects();
    std::map<std::string, std::vector<SceneObject*>, std::less<>> tagged_;
    uint64_t objectsMade_ = 0;
    std::vector<Handle<SceneObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    // What flushDestroyed works through, swapped with the lists above so both keep their room.
    std::vector<Handle<SceneObject>> destroyingObjects_;
    std::vector<Handle<Component>> destroyingComponents_;
    void prepare();
    std::vector<RoutineEntry> routines_;
    std::vector<WorldSystem*> systems_;
    std::vector<std::pair<const void*, void*>> typedSystems_;
    Time time_;
    uint64_t transformClock_ = 0;
    uint64_t treeStamp_ = 0;
    std::vector<Handle<SceneObject>> watchedChanges_;
    double physicsClock_ = 0;
    bool inPhysicsStep_ = false;
    bool inFrame_ = false;
    int bulkDepth_ = 0;
    std::vector<Handle<Component>> bulkPending_;
    SceneBuilder builder_;
    int sceneCount_ = 0;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    std::vector<int> sceneRotation_;
    std::string sceneName_;
    InputState* input_ = nullptr;
    PreferenceStore* store_ = nullptr;
    std::function<double()> realClock_;
    FrameStageClock* stageClock_ = nullptr;
    std::vector<Handle<Component>> startBuffer_;
};

}  // namespace qf
