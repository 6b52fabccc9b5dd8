#pragma once
// What the inspector shows and changes, apart from how it is drawn: the object tree with a
// name filter, the selection (by path, from the tree, or by a click into the picture) and
// the selected object's transform and declared component fields, as text, editable.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class World;

class Inspector {
public:
    explicit Inspector(World& world) : world_(world) {}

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
    // The object whose collider is under the pixel (origin bottom-left) as the main camera sees it.
    bool selectAt(Vec2 pixel, Vec2 screenSize);
    SceneObject* selected() const { return selected_.get(); }

    struct FieldRow {
        Handle<Component> component;  // null for the transform
        std::string label;            // "Type.field" or "position"
        std::string value;            // as scene data writes it
        bool editable = false;        // scene-set numbers, flags, colours, vectors, texts
    };
    // The transform and every declared field of the selection's components.
    void fields(std::vector<FieldRow>& out) const;
    // Sets "position", "rotation" (Euler degrees), "scale", or "Type.field" of the selection
    // from text; throws DataError with the problem. The first component of that type counts.
    void edit(std::string_view label, std::string_view text);

private:
    World& world_;
    Handle<SceneObject> selected_;
    mutable std::string scratch_;  // for the field texts, kept between frames
};

}  // namespace qf
