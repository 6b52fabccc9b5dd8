/*
 * Keeps a tree of scene objects, with each node's tag, activity and pose. Local position, rotation
 * and scale are the stored truth; world values are worked out through the parent on demand and
 * cached. A changed local value passes through onTransformChanged(), which drops the caches of the
 * whole subtree. Reparenting and activity changes report to the world, then walk the subtree only
 * if its activity in the hierarchy flipped.
 */
#include "platform/scene/scene_object.hpp"

#include <algorithm>
#include <cstring>

#include "platform/scene/world.hpp"

namespace qf {

// The first index call must run while tag_ still holds the old tag and the second once it holds
// the new one, since indexTag() is handed only the object.
void SceneObject::setTag(std::string tag) {
    world_->indexTag(*this, false);
    tag_ = std::move(tag);
    world_->indexTag(*this, true);
}

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p;
    appendPath(p);
    return p;
}

// Ancestors write first, so B under root A gives "/A/B".
void SceneObject::appendPath(std::string& out) const {
    if (parent_) parent_->appendPath(out);
    out += '/';
    out += name_;
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Empty and "." steps are skipped, so "a//./b" equals "a/b" and an empty path returns this object.
// Among children sharing a name only the first not awaiting destruction is followed, with no
// turning back if the rest fails there.
SceneObject* SceneObject::findChild(std::string_view relativePath) const {
    const SceneObject* at = this;
    while (!relativePath.empty()) {
        const auto slash = relativePath.find('/');
        const std::string_view name = relativePath.substr(0, slash);
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        const SceneObject* next = nullptr;
        for (const SceneObject* c : at->children_)
            if (c->name_ == name && !c->destroyPending_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<SceneObject*>(at);
}

// The world pose and activity are read before relinking, because the getters climb parent_. The
// object joins the end of its new sibling list.
void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    const Vec3 pos = position();
    const Quat rot = rotation();
    const Vec3 scl = lossyScale();
    const bool wasActive = activeInHierarchy();

    world_->treeChanged();
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = parent;
    (parent ? parent->children_ : world_->roots_).push_back(this);

    if (keepWorldPose) {
        setPosition(pos);
        setRotation(rot);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3::one();
        // World scale 6 under a parent of scale 2 becomes local 3; a zero parent axis takes the
        // world value undivided.
        localScale_ = {ps.x != 0 ? scl.x / ps.x : scl.x, ps.y != 0 ? scl.y / ps.y : scl.y,
                       ps.z != 0 ? scl.z / ps.z : scl.z};
    }
    // Needed even after the setters above: they return early on an unchanged local value,
    // localScale_ was written directly, and without keepWorldPose nothing has yet dropped caches
    // based on the former parent.
    onTransformChanged();
    if (wasActive != activeInHierarchy()) setActiveRecursive(activeInHierarchy());
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return !template_;
}

// Under an inactive ancestor both readings are false, so only the flag changes and no component is
// started or disabled.
void SceneObject::setActive(bool active) {
    if (active_ == active) return;
    world_->treeChanged();
    const bool before = activeInHierarchy();
    active_ = active;
    const bool after = activeInHierarchy();
    if (before != after) setActiveRecursive(after);
}

// Walks the subtree whose activity in the hierarchy just flipped; children that are
// themselves inactive keep their components off.
void SceneObject::setActiveRecursive(bool nowActive) {
    if (!nowActive) world_->objectDeactivated(*this);
    // Index loops: a moment may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyPending_) continue;
        if (nowActive)
            world_->startComponent(c);
        else
            world_->disableComponent(c);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        SceneObject* c = children_[i];
        // An inactive child ends the walk on its branch, as nothing below it changed activity.
        if (c->active_) c->setActiveRecursive(nowActive);
    }
}

void SceneObject::onTransformChanged() {
    // Only the moved object is stamped; descendants lose their caches but keep their stamps.
    transformStamp_ = ++world_->transformClock_;
    invalidateWorldPose();
}

namespace {
constexpr uint8_t kPositionValid = 1, kRotationValid = 2, kScaleValid = 4;

// A value set again to the very bits it holds changes nothing, so nothing below it is redone.
template <class T>
bool sameBits(const T& a, const T& b) {
    // Unlike ==, this treats 0 and -0 as different and a NaN as equal to its own bits.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

// The subtree's cached poses go; an explicit stack, since hierarchies may be deep.
void SceneObject::invalidateWorldPose() {
    SceneObject* stack[64];
    int top = 0;
    stack[top++] = this;
    while (top > 0) {
        SceneObject* o = stack[--top];
        // The walk can't stop at an object with no valid bits: position() caches a child's result
        // without caching the parent's, and a root never sets its bits.
        o->worldValid_ = 0;
        // Tested before the flag is set, so an object is queued once until poseChanged_ is
        // cleared.
        if (o->poseWatchers_ && !o->poseChanged_ && o->world_) o->world_->watchedChanges_.push_back(o);
        o->poseChanged_ = true;
        for (SceneObject* c : o->children_) {
            if (top == 64) {
                // With the stack full, the child's subtree is walked by a nested call with its own
                // stack, so none is missed.
                c->invalidateWorldPose();
                continue;
            }
            stack[top++] = c;
        }
    }
}

void SceneObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    // A layer change uses the same queue as a pose change, but leaves caches, stamp and children
    // alone.
    if (poseWatchers_ && !poseChanged_ && world_) world_->watchedChanges_.push_back(this);
    poseChanged_ = true;
}

Vec3 SceneObject::localEuler() const { return toEuler(localRotation_); }

void SceneObject::setLocalPosition(Vec3 p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    onTransformChanged();
}
void SceneObject::setLocalRotation(Quat r) {
    const Quat n = normalized(r);
    if (sameBits(n, localRotation_)) return;
    localRotation_ = n;
    onTransformChanged();
}
void SceneObject::setLocalScale(Vec3 s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    onTransformChanged();
}
void SceneObject::setLocalEuler(Vec3 degrees) { setLocalRotation(Quat::fromEuler(degrees)); }

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    if (!(worldValid_ & kPositionValid)) {
        worldPosition_ = parent_->transformPoint(localPosition_);
        worldValid_ |= kPositionValid;
    }
    return worldPosition_;
}

Quat SceneObject::rotation() const {
    if (!parent_) return localRotation_;
    if (!(worldValid_ & kRotationValid)) {
        worldRotation_ = parent_->rotation() * localRotation_;
        worldValid_ |= kRotationValid;
    }
    return worldRotation_;
}

Vec3 SceneObject::euler() const { return toEuler(rotation()); }

// Multiplies axis by axis and ignores rotation: under a parent scaled (2,1,1), a child turned 90
// degrees about z still reports 2 on x, though its x axis lies along the parent's unscaled y.
Vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    if (!(worldValid_ & kScaleValid)) {
        worldScale_ = scale(parent_->lossyScale(), localScale_);
        worldValid_ |= kScaleValid;
    }
    return worldScale_;
}

void SceneObject::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void SceneObject::setRotation(Quat r) {
    // World rotation is parent times local, so the parent's inverse goes on the left: 120 degrees
    // under a parent at 90 about the same axis leaves 30.
    const Quat local = normalized(parent_ ? inverse(parent_->rotation()) * r : r);
    if (sameBits(local, localRotation_)) return;
    localRotation_ = local;
    onTransformChanged();
}

void SceneObject::setEuler(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }

Mat4 SceneObject::localToWorld() const { return Mat4::trs(position(), rotation(), lossyScale()); }

Vec3 SceneObject::forward() const { return rotation() * Vec3::forward(); }
Vec3 SceneObject::right() const { return rotation() * Vec3::right(); }
Vec3 SceneObject::up() const { return rotation() * Vec3::up(); }
void SceneObject::setForward(Vec3 direction) { setRotation(Quat::lookRotation(direction, Vec3::up())); }

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 dir = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays.
    if (sqrLength(dir) < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

void SceneObject::rotate(Vec3 eulerDegrees) { setLocalRotation(localRotation_ * Quat::fromEuler(eulerDegrees)); }

// Multiplying on the left turns about a world axis, where rotate() multiplies on the right and
// uses the object's own. The position stays put.
void SceneObject::rotateAround(Vec3 axis, float degrees) { setRotation(Quat::angleAxis(degrees, axis) * rotation()); }

void SceneObject::translate(Vec3 delta) { setPosition(position() + rotation() * delta); }
void SceneObject::translateWorld(Vec3 delta) { setPosition(position() + delta); }

// Scale, then rotate, then offset, then the parent's turn: with scale 2 and position (5,0,0),
// point (1,0,0) becomes (7,0,0). It reads only local values, so stale caches don't matter.
Vec3 SceneObject::transformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint() in reverse, outermost ancestor first. An axis of zero scale yields 0
// instead of dividing.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    p = inverse(localRotation_) * (p - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0,
            localScale_.z != 0 ? p.z / localScale_.z : 0};
}

// Directions take rotation only, so scale and position don't affect them.
Vec3 SceneObject::transformDirection(Vec3 local) const { return rotation() * local; }
Vec3 SceneObject::inverseTransformDirection(Vec3 world) const { return inverse(rotation()) * world; }

}  // namespace qf
