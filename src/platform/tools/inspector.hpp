#pragma once
// What the inspector shows and changes, apart from how it is drawn: the object tree with a
// name filter, the selection (by path, from the tree, or by a click into the picture, kept by
// path across a reload) and edits of the selection's transform and component fields, which
// take effect as the same value would from the scene file.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class World;
struct ProjectSettings;

class Inspector {
public:
    Inspector(World& world, const ProjectSettings& settings) : world_(world), settings_(settings) {}

    struct TreeRow {
        Handle<SceneObject> object;
        int depth = 0;
        bool active = false;  // in the hierarchy
    };
    // The object tree, depth first; with a filter, the objects whose name holds it (any
    // case) and the objects above them.
    void tree(std::string_view filter, std::vector<TreeRow>& out) const;

    bool select(std::string_view path);
    void select(SceneObject* object);
    // What is under the pixel (origin bottom-left) as the main camera sees it: the interface
    // element on top, else the nearest collider, else the nearest drawn mesh.
    bool selectAt(Vec2 pixel, Vec2 screenSize);
    SceneObject* selected() const { return selected_.get(); }
    // The selection's path, kept while a reload replaces the objects.
    void rememberSelection();
    void restoreSelection();
    const std::string& selectedPath() const { return path_; }

    // Sets "position", "rotation" (Euler degrees), "scale", or "Type.field" of the selection
    // from text; throws DataError with the problem. The first component of that type counts.
    void edit(std::string_view label, std::string_view text);
    // Sets a scene-set field of a component as loading would: references by path (to objects
    // of the running scene), layers by name, limits checked. Throws DataError, leaving it as it was.
    void setField(Live& target, const FieldInfo& field, std::string_view text);

    const ProjectSettings& settings() const { return settings_; }
    World& world() const { return world_; }

private:
    World& world_;
    const ProjectSettings& settings_;
    Handle<SceneObject> selected_;
    std::string path_;
};

}  // namespace qf
