#pragma once
// A material: a data asset of named properties (colours, floats, vectors) and a shading
// style. Renderers share scene materials; a renderer's own instance is a private copy.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/types.hpp"

namespace qf {

struct ShaderProperties;
template <>
const FieldKind& basicFieldKind<ShaderProperties>();

// Named shader inputs of a material beyond its built-in fields: four numbers each (a float
// is the first), or a texture (a PNG file relative to the data folder, or a global texture's
// name). Written in scene data as an object: {"_Scale": 1, "_Tint": [0.2, 0.5, 1, 1],
// "_Foam": "scenes/art/foam.png"}.
struct ShaderProperties {
    struct Entry {
        std::string name;
        Vec4 value;
        std::string texture;
    };
    std::vector<Entry> entries;

    const Entry* find(std::string_view name) const;
    Entry* find(std::string_view name);
};

// How a shader's pixels are combined with what is behind them.
enum class ShaderBlend { Opaque, Alpha, Additive };
QF_ENUM_MEMBERS(ShaderBlend, {"Opaque", ShaderBlend::Opaque}, {"Alpha", ShaderBlend::Alpha},
                {"Additive", ShaderBlend::Additive});

// A shader asset: GLSL sources (files relative to the data folder, without a #version line,
// so that desktop GL and OpenGL ES 3.0 compile the same text) and how it draws. Its uniforms
// are filled by name from the material's properties; see docs/scene-data.md for the names
// the engine fills itself.
class Shader : public Asset {
public:
    std::string vertex;
    std::string fragment;
    // The tag a replacement shader is matched by: an object drawn by a camera with a
    // replacement shader uses it only when the tags agree, and is left out otherwise.
    std::string renderType = "Opaque";
    ShaderBlend blend = ShaderBlend::Opaque;
    bool depthWrite = true;
    bool doubleSided = false;
    static void describe(Fields<Shader>& f);
    void whenLoaded(World&) override;  // both sources must be named
};

class Material : public Asset {
public:
    Handle<Shader> shader;  // none: the built-in lit look
    ShaderProperties properties;
    // Scene-set: the base colour is the property "_BaseColor" (also "_Color").
    Color baseColor = Color::white();
    Color emission{0, 0, 0, 0};  // "_EmissionColor"; added after lighting
    bool unlit = false;
    bool transparent = false;
    bool flatShading = true;  // one normal per face, else the mesh's smooth normals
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

    // The "RenderType" tag of the material: its shader's, else Transparent or Opaque.
    std::string_view renderType() const;
    // The texture a property names, or empty.
    std::string_view textureProperty(std::string_view property) const;
    void setTexture(std::string_view property, std::string_view texture);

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
    Color* builtinColour(std::string_view property);
    const Color* builtinColour(std::string_view property) const;
};

}  // namespace qf
