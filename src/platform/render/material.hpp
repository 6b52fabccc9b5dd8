#pragma once
// A material: a data asset of named properties (colours, floats, vectors) and a shading
// style. Renderers share scene materials; a renderer's own instance is a private copy.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Material : public Asset {
public:
    // Scene-set: the base colour is the property "_BaseColor" (also "_Color").
    Color baseColor = Color::white();
    Color emission{0, 0, 0, 0};  // "_EmissionColor"; added after lighting
    bool unlit = false;
    bool transparent = false;
    bool flatShading = true;     // one normal per face, else the mesh's smooth normals
    bool doubleSided = false;
    // A PNG file relative to the data folder, or the name of a global texture such as
    // "_CameraNormalsTexture"; empty for none.
    std::string texture;
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};
    // A sky material's gradient, used when it is the scene's sky ("_SkyTop", "_SkyHorizon",
    // "_SkyBottom").
    Color skyTop{0.35f, 0.62f, 0.95f, 1};
    Color skyHorizon{0.80f, 0.90f, 1.0f, 1};
    Color skyBottom{0.95f, 0.93f, 0.88f, 1};

    // Every property is four numbers: colours are r, g, b, a and floats are the first
    // number. Reading a property that was never set gives zeros.
    void setColor(std::string_view property, Color c);
    Color getColor(std::string_view property) const;
    void setFloat(std::string_view property, float v);  // keeps the other three numbers
    float getFloat(std::string_view property) const;
    void setVector(std::string_view property, Vec4 v);
    Vec4 getVector(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    // A copy that belongs to one renderer; not cached, not shared, and it has no file.
    std::unique_ptr<Material> instance() const;

    static void describe(Fields<Material>& f);

private:
    struct Property {
        std::string name;
        Vec4 value;
    };
    Color* builtinColour(std::string_view property);
    const Color* builtinColour(std::string_view property) const;
    Property* find(std::string_view property);
    const Property* find(std::string_view property) const;

    std::vector<Property> extra_;  // properties other than the built-in ones
};

}  // namespace qf
