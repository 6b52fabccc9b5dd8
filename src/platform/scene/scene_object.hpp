#pragma once
// A scene object: a node of the scene hierarchy with a transform, an active flag, a layer,
// a tag and a list of components. Objects are owned by their world; game code holds
// handles, never owning pointers.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/mat4.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/type_tag.hpp"

namespace qf {

class World;

class SceneObject : public Live {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // "/Root/Child/Grandchild"; templates have their own root.
    std::string path() const;
    void appendPath(std::string& out) const;  // path() added to out, for a reused buffer

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int index) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    // Keeps the world pose when keepWorldPose is true, as moving a node in an editor would.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    // A relative path of child names, "A/B"; empty finds this object.
    SceneObject* findChild(std::string_view relativePath) const;
    int siblingIndex() const;

    // Activity. Deactivating disables every component below at once and stops their routines.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    int layer() const { return layer_; }
    void setLayer(int layer);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Transform, local to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEuler() const;
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat r);
    void setLocalScale(Vec3 s);
    void setLocalEuler(Vec3 degrees);

    // Transform in world space.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat r);
    void setEuler(Vec3 degrees);
    Mat4 localToWorld() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    void setForward(Vec3 direction);

    // Turns so that forward points at the target, with up as close to worldUp as it can be.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    // Rotates about the object's own axes by Euler degrees (Z, then X, then Y).
    void rotate(Vec3 eulerDegrees);
    void rotateAround(Vec3 axis, float degrees);  // about a world axis through the own position
    // Moves along the object's own axes.
    void translate(Vec3 delta);
    void translateWorld(Vec3 delta);

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const;
    Vec3 inverseTransformDirection(Vec3 world) const;

    // Bumped whenever this object's local transform changes; physics uses it to push poses.
    uint64_t transformStamp() const { return transformStamp_; }
    // Set when this object's world pose may have changed (its own or a parent's transform was
    // set) since the flag was last cleared; physics clears it once it has seen the new pose.
    bool poseChanged() const { return poseChanged_; }
    void clearPoseChanged() { poseChanged_ = false; }
    // While watched, the first pose change after the flag was cleared (and a new layer) puts the
    // object on its world's list of changed watched objects, so the watcher need not look at
    // every object it knows.
    void watchPose(bool on) { on ? ++poseWatchers_ : --poseWatchers_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* component() const {
        if constexpr (std::is_final_v<T>) {
            // Nothing derives from T, so its registered type says it: a compare, not a cast.
            if (const TypeInfo* info = TypeTag<T>::info) {
                for (const auto& c : components_)
                    if (c->type_ == info && !c->destroyPending_) return static_cast<T*>(c.get());
                return nullptr;
            }
        }
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    T* componentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = component<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->componentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void componentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        for (SceneObject* c : children_) c->componentsInChildren(out, includeInactive);
    }
    template <class T>
    T* componentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->component<T>()) return t;
        return nullptr;
    }

    bool destroyPending() const { return destroyPending_; }
    bool keptAcrossScenes() const { return keep_; }
    // Template objects live outside every scene and never run.
    bool isTemplate() const { return template_; }
    // The file a template root was loaded from; empty for every other object.
    const std::string& templateFile() const { return templateFile_; }
    void setTemplateFile(std::string file) { templateFile_ = std::move(file); }

private:
    friend class World;
    void setActiveRecursive(bool nowActive);
    void onTransformChanged();
    void invalidateWorldPose();

    World* world_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
    uint64_t transformStamp_ = 0;
    // The world pose as position(), rotation() and lossyScale() last computed it, each valid
    // while its bit is set; a transform set on this object or a parent clears them all.
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    mutable uint8_t worldValid_ = 0;
    bool poseChanged_ = true;
    uint16_t poseWatchers_ = 0;
    int layer_ = 0;
    std::string tag_;
    uint64_t serial_ = 0;  // the order the world made it in; 0 for template roots, which it does not list
    std::string templateFile_;
    bool active_ = true;
    bool destroyPending_ = false;
    bool keep_ = false;
    bool template_ = false;
    bool removed_ = false;  // being deleted by the world right now
};

}  // namespace qf
