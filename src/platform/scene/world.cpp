#include "platform/scene/world.hpp"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <utility>

#include "platform/kits/log.hpp"

namespace qf {

World::World() : ownServices_(std::make_unique<Services>()), services_(ownServices_.get()) { prepare(); }

World::World(Services& services) : services_(&services) { prepare(); }

void World::prepare() {
    treeChanged();
    // Room for every routine a level's end runs at once, so starting them allocates nothing.
    routines_.reserve(256);
    // The one-per-scene kinds a game has, so a copy made in play publishes without allocating.
    instances_.reserve(32);
    for (auto& list : running_) list.reserve(256);
    // And for what a level's end destroys in one frame.
    for (auto* list : {&destroyObjects_, &destroyingObjects_}) list->reserve(64);
    for (auto* list : {&destroyComponents_, &destroyingComponents_}) list->reserve(64);
}

World::~World() {
    // Tear down as a scene unload would, so every component sees its disable and destroy.
    destroyTrees(std::vector<SceneObject*>(roots_));
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    templates_.clear();
}

bool World::publish(const void* key, Component& component, InstancePolicy policy) {
    auto at =
        std::find_if(instances_.begin(), instances_.end(), [key](const InstanceEntry& e) { return e.key == key; });
    if (at == instances_.end()) at = instances_.insert(instances_.end(), {key, {}});
    Component* held = at->component.get();
    if (policy != InstancePolicy::NewestWins && held && held != &component) {
        if (policy != InstancePolicy::FirstWins) destroy(component.object());
        return false;
    }
    at->component = &component;
    if (policy == InstancePolicy::FirstSurvivesLoads) keepAcrossScenes(component.object());
    return true;
}

// ---------------------------------------------------------------------------------------
// The frame loop.

void World::runFrame(float frameSeconds) {
    inFrame_ = true;
    // Clock: the frame's time is fixed headless and measured in a window.
    time_.unscaledDeltaTime = std::min(frameSeconds, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += time_.unscaledDeltaTime;
    time_.realtimeSinceStartup = realClock_ ? realClock_() : time_.unscaledTime;

    // 1. Input for this frame, and the interface pointer events it causes.
    if (stageClock_) stageClock_->stageBegins(FrameStage::Input);
    for (WorldSystem* s : systems_) s->gatherInput(*this);

    // Components loaded or copied before this frame begin before anything else of it runs,
    // so that not even a physics step sees one unprepared.
    runFirstFrames();

    // 2. Fixed physics steps until the physics clock catches up with game time.
    if (stageClock_) stageClock_->stageBegins(FrameStage::Physics);
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    inPhysicsStep_ = true;
    while (physicsClock_ + time_.fixedDeltaTime <= time_.time + 1e-9) {
        forEachRunning(0, [](Component& c) { c.everyPhysicsStep(); });
        for (WorldSystem* s : systems_) s->physicsStep(*this, time_.fixedDeltaTime);
        physicsClock_ += time_.fixedDeltaTime;
    }
    inPhysicsStep_ = false;
    time_.deltaTime = frameDelta;

    // 3. "Before its first frame" for components that have not had it, including any
    //    created by the physics step.
    if (stageClock_) stageClock_->stageBegins(FrameStage::Updates);
    runFirstFrames();

    // 4. Per-frame work.
    forEachRunning(1, [](Component& c) { c.everyFrame(); });

    // 5. Routines waiting for the next frame or for a time that has passed.
    resumeRoutines(false);

    // 6. Work that must see every per-frame update done (cameras following, say).
    forEachRunning(2, [](Component& c) { c.afterFrameUpdates(); });

    // 7. Drawing (nothing, headless).
    if (stageClock_) stageClock_->stageBegins(FrameStage::Drawing);
    for (WorldSystem* s : systems_) s->render(*this);

    // 8. Routines waiting for the end of the frame.
    if (stageClock_) stageClock_->stageBegins(FrameStage::End);
    resumeRoutines(true);

    // 9. Deferred destruction, then the store's write and any scene change asked for.
    flushDestroyed();
    for (WorldSystem* s : systems_) s->endFrame(*this);
    ++time_.frameCount;
    inFrame_ = false;
    if (pendingScene_ >= 0) {
        const int next = std::exchange(pendingScene_, -1);
        loadScene(next);
    }
    if (stageClock_) stageClock_->frameEnds();
}

template <class Fn>
void World::forEachRunning(int moment, Fn&& fn) {
    // Components that joined the world during the walk wait for the next frame. One that
    // starts or stops running meanwhile is seen or skipped by where it stands: after the
    // one being called, it is; before it, it is not.
    const std::vector<Component*>& list = running_[moment];
    const uint64_t joinedBefore = nextOrder_;
    for (std::size_t i = 0; i < list.size();) {
        Component* c = list[i];
        if (c->order_ >= joinedBefore) break;
        const uint64_t version = runningVersion_;
        const uint64_t order = c->order_;
        fn(*c);
        if (version == runningVersion_) {
            ++i;
            continue;
        }
        i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), order,
                                                      [](uint64_t o, const Component* x) { return o < x->order_; }) -
                                     list.begin());
    }
}

void World::joinWorld(Component& c) {
    c.order_ = nextOrder_++;
    components_.push_back(&c);
}

void World::refreshRunning(Component& c) {
    const bool want = c.live_ && c.started_ && !c.destroyPending_;
    if (want == c.running_) return;
    c.running_ = want;
    ++runningVersion_;
    const uint8_t moments = c.type_ ? c.type_->moments : uint8_t(0xff);
    for (int m = 0; m < 3; ++m) {
        if (!(moments & (1u << m))) continue;
        std::vector<Component*>& list = running_[m];
        const auto at = std::lower_bound(list.begin(), list.end(), c.order_,
                                         [](const Component* x, uint64_t o) { return x->order_ < o; });
        if (want)
            list.insert(at, &c);
        else if (at != list.end() && *at == &c)
            list.erase(at);
    }
}

void World::runFirstFrames() {
    // A first-frame moment may copy objects whose components need theirs too.
    while (!pendingStart_.empty()) {
        startBuffer_.swap(pendingStart_);
        for (const Handle<Component>& h : startBuffer_) {
            Component* c = h.get();
            if (!c || c->started_ || !c->live_ || c->destroyPending_) continue;
            c->started_ = true;
            refreshRunning(*c);
            c->beforeFirstFrame();
        }
        startBuffer_.clear();
    }
}

// ---------------------------------------------------------------------------------------
// Objects and components.

void World::treeChanged() {
    // One clock for all worlds, so a stamp is never seen twice: a cache in services that outlive
    // a world cannot take a later world, made at the same address, for the tree it walked.
    static uint64_t clock = 0;
    treeStamp_ = ++clock;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    treeChanged();
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    o.serial_ = ++objectsMade_;
    objects_.push_back(std::move(obj));
    o.parent_ = parent;
    if (parent) {
        o.template_ = parent->template_;
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    return o;
}

SceneObject& World::createTemplateRoot(std::string name) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    obj->template_ = true;
    templates_.push_back(std::move(obj));
    return *templates_.back();
}

void World::destroyTemplate(SceneObject& root) {
    // The root's descendants are owned by objects_; they go with it rather than keep
    // pointing at a freed parent.
    std::vector<SceneObject*> doomed{&root};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (SceneObject* ch : doomed[i]->children_) doomed.push_back(ch);
    for (SceneObject* o : doomed) o->removed_ = true;
    eraseRemovedObjects();
    treeChanged();
    std::erase_if(templates_, [&](const auto& t) { return t.get() == &root; });
}

Component& World::addComponent(SceneObject& object, const TypeInfo& type) {
    std::unique_ptr<Live> made = type.make();
    auto* c = dynamic_cast<Component*>(made.get());
    if (!c) throw std::logic_error("type '" + type.name + "' is not a component");
    made.release();
    c->object_ = &object;
    c->type_ = &type;
    c->whenAttached();
    object.components_.emplace_back(c);
    treeChanged();
    if (object.template_) return *c;
    joinWorld(*c);
    if (bulkDepth_ > 0)
        bulkPending_.emplace_back(c);
    else
        startComponent(*c);
    return *c;
}

void World::startComponent(Component& c) {
    if (c.destroyPending_ || !c.object_->activeInHierarchy()) return;
    // While a load is building (an inactive template switched on by the scene, say), starting
    // waits for the rest of the file, its references and its possible abandonment.
    if (bulkDepth_ > 0) {
        bulkPending_.emplace_back(&c);
        return;
    }
    if (!c.created_) {
        c.created_ = true;
        c.whenCreated();
        // Creation may have switched the object off again.
        if (c.destroyPending_ || !c.object_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.live_) enableComponent(c);
}

void World::enableComponent(Component& c) {
    c.live_ = true;
    refreshRunning(c);
    c.whenEnabled();
    if (!c.started_) pendingStart_.emplace_back(&c);
}

void World::disableComponent(Component& c, bool stop) {
    if (stop) stopRoutines(c);
    if (!c.live_) return;
    c.live_ = false;
    refreshRunning(c);
    // Dropped before the disable moment, so nothing that moment sets off (a raise, another
    // component switched off) can call back into a component that is going away.
    c.subscriptions_.dropAll();
    c.whenDisabled();
}

void World::beginBulkLoad() { ++bulkDepth_; }

void World::endBulkLoad() {
    assert(bulkDepth_ > 0);
    if (--bulkDepth_ > 0) return;
    std::vector<Handle<Component>> pending;
    pending.swap(bulkPending_);
    for (const auto& h : pending)
        if (Component* c = h.get()) startComponent(*c);
}

void World::abandonBulkLoad(const std::vector<SceneObject*>& before) {
    std::vector<SceneObject*> added;
    for (SceneObject* r : roots_)
        if (std::find(before.begin(), before.end(), r) == before.end()) added.push_back(r);
    destroyTrees(added);
    std::erase_if(bulkPending_, [](const Handle<Component>& h) { return !h.isLive(); });
    if (bulkDepth_ > 0) --bulkDepth_;
}

void World::objectDeactivated(SceneObject& object) {
    for (WorldSystem* s : systems_) s->objectDeactivated(object);
}

// Walks the original with a stack of its own, in the order a recursive copy would (each
// object, its components, then its children's subtrees), so no depth reaches the call stack.
SceneObject& World::copyTree(const SceneObject& original, SceneObject* parent,
                             std::vector<std::pair<Live*, Live*>>& map) {
    SceneObject* top = nullptr;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pending{{&original, parent}};
    while (!pending.empty()) {
        const auto [from, under] = pending.back();
        pending.pop_back();
        SceneObject& o = createObject(from->name_, under);
        if (!top) top = &o;
        map.emplace_back(const_cast<SceneObject*>(from), &o);
        o.localPosition_ = from->localPosition_;
        o.localRotation_ = from->localRotation_;
        o.localScale_ = from->localScale_;
        o.active_ = from->active_;
        o.layer_ = from->layer_;
        o.setTag(from->tag_);
        o.onTransformChanged();
        for (const auto& src : from->components_) {
            if (src->destroyPending_) continue;
            std::unique_ptr<Live> made = src->type_->make();
            auto* c = static_cast<Component*>(dynamic_cast<Component*>(made.release()));
            c->object_ = &o;
            c->type_ = src->type_;
            c->whenAttached();
            c->enabled_ = src->enabled_;
            for (const FieldInfo& f : src->type_->fields)
                if (f.sceneSet) f.kind->copy(f.access(*c), f.access(*src));
            o.components_.emplace_back(c);
            map.emplace_back(src.get(), c);
        }
        for (auto it = from->children_.rbegin(); it != from->children_.rend(); ++it)
            if (!(*it)->destroyPending_) pending.emplace_back(*it, &o);
    }
    return *top;
}

SceneObject& World::copy(const SceneObject& original, SceneObject* parent) {
    std::vector<std::pair<Live*, Live*>> map;
    SceneObject& root = copyTree(original, parent, map);

    // References into the copied hierarchy now point at the copies.
    struct MapRemapper final : Remapper {
        const std::vector<std::pair<Live*, Live*>>& pairs;
        explicit MapRemapper(const std::vector<std::pair<Live*, Live*>>& p) : pairs(p) {}
        Live* map(Live* original) const override {
            for (const auto& [from, to] : pairs)
                if (from == original) return to;
            return original;
        }
    } remapper(map);
    std::vector<Component*> made;
    for (const auto& [from, to] : map)
        if (auto* c = dynamic_cast<Component*>(to)) made.push_back(c);
    for (Component* c : made)
        for (const FieldInfo& f : c->type_->fields)
            if (f.sceneSet) f.kind->remap(f.access(*c), remapper);

    if (root.template_) return root;
    for (Component* c : made) joinWorld(*c);
    for (Component* c : made) c->whenLoaded();
    // Created and enabled at once; the first-frame moment comes before their first frame.
    if (bulkDepth_ > 0) {
        for (Component* c : made) bulkPending_.emplace_back(c);
    } else {
        for (Component* c : made) startComponent(*c);
    }
    return root;
}

SceneObject& World::copy(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    // Placed before its components are created, so creation already sees the pose.
    beginBulkLoad();
    SceneObject& o = copy(original, parent);
    o.setPosition(position);
    o.setRotation(rotation);
    endBulkLoad();
    return o;
}

void World::destroy(SceneObject& object) {
    if (object.destroyPending_ || object.template_) return;
    // Marked now so that nothing of it runs again; removed at the end of the frame.
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        for (auto& c : o->components_) {
            c->destroyPending_ = true;
            refreshRunning(*c);
        }
        for (SceneObject* ch : o->children_) stack.push_back(ch);
    }
    destroyObjects_.emplace_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    refreshRunning(component);
    destroyComponents_.emplace_back(&component);
}

void World::keepAcrossScenes(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keep_ = true;
}

SceneObject* World::find(std::string_view path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name_ != first || r->destroyPending_) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* found = r->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    const auto found = tagged_.find(tag);
    if (found == tagged_.end()) return nullptr;
    for (SceneObject* o : found->second)
        if (!o->destroyPending_ && o->activeInHierarchy()) return o;
    return nullptr;
}

void World::indexTag(SceneObject& object, bool add) {
    if (object.serial_ == 0 || object.tag_.empty()) return;
    auto found = tagged_.find(object.tag_);
    if (found == tagged_.end()) {
        if (!add) return;
        found = tagged_.emplace(object.tag_, std::vector<SceneObject*>{}).first;
    }
    std::vector<SceneObject*>& list = found->second;
    const auto at = std::lower_bound(list.begin(), list.end(), object.serial_,
                                     [](const SceneObject* o, uint64_t serial) { return o->serial_ < serial; });
    if (add)
        list.insert(at, &object);
    else if (at != list.end() && *at == &object)
        list.erase(at);
}

void World::eraseRemovedObjects() {
    for (const auto& o : objects_)
        if (o->removed_) indexTag(*o, false);
    std::erase_if(objects_, [](const auto& o) { return o->removed_; });
}

void World::flushDestroyed() {
    // Destroy moments may destroy more; loop until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Handle<Component>>& comps = destroyingComponents_;
        comps.swap(destroyComponents_);
        for (const auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            disableComponent(*c);
            if (c->created_) c->whenDestroyed();
            SceneObject& o = *c->object_;
            std::erase(components_, c);
            std::erase_if(o.components_, [c](const auto& p) { return p.get() == c; });
            treeChanged();
        }
        comps.clear();
        std::vector<Handle<SceneObject>>& objs = destroyingObjects_;
        objs.swap(destroyObjects_);
        for (const auto& h : objs)
            if (SceneObject* o = h.get()) destroyNow(*o);
        objs.clear();
    }
    sweepRoutines();
}

void World::destroyNow(SceneObject& object) {
    SceneObject* one = &object;
    destroyTrees(std::span<SceneObject* const>(&one, 1));
}

void World::destroyTrees(std::span<SceneObject* const> trees) {
    // Everything below the trees goes; removed_ marks membership while moments run.
    std::vector<SceneObject*> doomed;
    auto collect = [&doomed](SceneObject* top) {
        const std::size_t first = doomed.size();
        doomed.push_back(top);
        top->removed_ = true;
        for (std::size_t i = first; i < doomed.size(); ++i)
            for (SceneObject* ch : doomed[i]->children_)
                if (!ch->removed_) {
                    ch->removed_ = true;
                    doomed.push_back(ch);
                }
    };
    for (SceneObject* root : trees) {
        if (root->removed_) continue;
        if (root->activeInHierarchy()) objectDeactivated(*root);
        collect(root);
    }

    // Moments may hang new objects under dying ones; those go too, after their own moments.
    for (std::size_t done = 0; done < doomed.size();) {
        const std::size_t end = doomed.size();
        for (std::size_t i = done; i < end; ++i) {
            doomed[i]->destroyPending_ = true;
            for (auto& c : doomed[i]->components_) {
                c->destroyPending_ = true;
                refreshRunning(*c);
                disableComponent(*c);
            }
        }
        for (std::size_t i = done; i < end; ++i)
            for (auto& c : doomed[i]->components_)
                if (c->created_) c->whenDestroyed();
        done = end;
        for (std::size_t i = 0; i < done; ++i)
            for (SceneObject* ch : doomed[i]->children_)
                if (!ch->removed_) collect(ch);
    }

    // Each goes from where it is now: a moment may have moved it.
    for (SceneObject* o : doomed) {
        if (o->parent_ && o->parent_->removed_) continue;
        auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
        std::erase(siblings, o);
    }
    std::erase_if(components_, [](Component* c) { return c->object_->removed_; });
    eraseRemovedObjects();
    treeChanged();
}

// ---------------------------------------------------------------------------------------
// Scenes.

void World::setSceneBuilder(SceneBuilder builder, int sceneCount) {
    builder_ = std::move(builder);
    sceneCount_ = sceneCount;
}

void World::requestSceneLoad(int buildIndex) { pendingScene_ = buildIndex; }

void World::unloadScene() {
    std::vector<SceneObject*> leaving;
    for (SceneObject* r : roots_)
        if (!r->keep_) leaving.push_back(r);
    destroyTrees(leaving);
    destroyObjects_.clear();
    destroyComponents_.clear();
    sweepRoutines();
}

void World::loadScene(int buildIndex) {
    if (!builder_) throw std::logic_error("no scene builder set");
    if (buildIndex < 0 || buildIndex >= sceneCount_)
        throw std::out_of_range("no scene with build index " + std::to_string(buildIndex));
    unloadScene();
    const std::vector<SceneObject*> before = roots_;
    beginBulkLoad();
    try {
        builder_(*this, buildIndex);
        // Starting is part of the load: a component's creation may still refuse its data.
        endBulkLoad();
    } catch (...) {
        // Nothing of a scene that failed stays, and the world keeps starting components.
        abandonBulkLoad(before);
        throw;
    }
    activeScene_ = buildIndex;
    sceneLoaded();
}

void World::sceneLoaded() {
    for (WorldSystem* s : systems_) s->sceneLoaded(*this);
}

// ---------------------------------------------------------------------------------------
// Systems and services.

void World::addSystem(WorldSystem* system) { systems_.push_back(system); }
void World::removeSystem(WorldSystem* system) { std::erase(systems_, system); }

InputState& World::input() {
    assert(input_ && "the world has no input source");
    return *input_;
}

PreferenceStore& World::store() {
    assert(store_ && "the world has no preference store");
    return *store_;
}

// ---------------------------------------------------------------------------------------
// Routines.

void World::startRoutine(Component& owner, Routine routine) {
    Routine::HandleType h = routine.release();
    if (!h) return;
    if (!owner.object_->activeInHierarchy() || owner.destroyPending_) {
        logWarning("a routine of " + std::string(owner.typeName()) + " was not started: its object is inactive");
        h.destroy();
        return;
    }
    h.promise().world = this;
    routines_.push_back({h, Handle<Component>(&owner)});
    resume(routines_.size() - 1);
}

void World::stopRoutines(Component& owner) {
    for (auto& e : routines_)
        if (e.handle && e.owner.get() == &owner) e.stopped = true;
    sweepRoutines();
}

void World::resume(std::size_t i) {
    routines_[i].executing = true;
    Routine::HandleType h = routines_[i].handle;
    h.resume();
    // The routine may have started others, so the vector may have moved.
    RoutineEntry& e = routines_[i];
    e.executing = false;
    if (h.done() || e.stopped) {
        h.destroy();
        e.handle = {};
    }
}

void World::resumeRoutines(bool endOfFrame) {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle || e.stopped || e.executing) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->destroyPending_) {
            e.stopped = true;
            continue;
        }
        const RoutineWait& w = e.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = !endOfFrame && time_.frameCount >= w.notBefore;
                break;
            case WaitKind::EndOfFrame:
                ready = endOfFrame && time_.frameCount >= w.notBefore;
                break;
            case WaitKind::GameSeconds:
                ready = !endOfFrame && time_.time >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = !endOfFrame && time_.realtimeSinceStartup >= w.until;
                break;
        }
        if (ready) resume(i);
    }
    sweepRoutines();
}

void World::sweepRoutines() {
    for (auto& e : routines_) {
        if (e.handle && e.stopped && !e.executing) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    // Compaction only when nothing is running, so indices held by resume() stay valid.
    for (const auto& e : routines_)
        if (e.executing) return;
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

}  // namespace qf
