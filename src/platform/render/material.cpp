/*
 * Loads, saves and looks up the named inputs of a material, each holding four numbers, a texture's
 * name or both. Scene data enters through ShaderPropertiesKind, which fills a flat list of entries
 * that Material's accessors later search by name. Colour, float and vector access all pass through
 * setVector and getVector, which try the built-in colour fields before the list; textures go
 * straight to the list.
 */
#include "platform/render/material.hpp"

#include "platform/scene/data_value.hpp"

namespace qf {

namespace {

Vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color toColour(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// Searches in order, so the first of two entries with the same name wins. The pointer leads into
// the vector and dies when an entry is added.
const ShaderProperties::Entry* ShaderProperties::find(std::string_view name) const {
    for (const Entry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

ShaderProperties::Entry* ShaderProperties::find(std::string_view name) {
    // Casting const away is legal here because this overload runs on a non-const object.
    return const_cast<Entry*>(static_cast<const ShaderProperties*>(this)->find(name));
}

namespace {

class ShaderPropertiesKind final : public detail::CopyKind<ShaderProperties> {
public:
    void load(void* field, const DataValue& v, LoadContext& ctx) const override {
        auto& props = *static_cast<ShaderProperties*>(field);
        if (!v.isObject()) throw DataError("expected an object of shader properties, got " + v.kindName());
        // Loading replaces the old entries instead of adding to them. If a member is rejected, the
        // ones read before it stay in the list.
        props.entries.clear();
        v.forEachMember([&](std::string_view name, DataValue value) {
            ShaderProperties::Entry e{std::string(name), {}, {}};
            if (value.isString()) {
                e.texture = value.asString();
                // A global texture's name or an image file: either way, nothing outside.
                try {
                    ctx.checkDataFile(e.texture);
                } catch (const DataError& error) {
                    // Rethrown with the property's name in front, since the inner error knows just
                    // the file.
                    throw DataError("property '" + std::string(name) + "': " + error.what());
                }
            } else if (value.isNumber()) {
                e.value.x = number(name, value);
            } else if (value.isArray() && value.size() >= 1 && value.size() <= 4) {
                // A short list leaves the remaining numbers at zero: [0.2, 0.5] loads as (0.2,
                // 0.5, 0, 0).
                float* out[] = {&e.value.x, &e.value.y, &e.value.z, &e.value.w};
                for (std::size_t i = 0; i < value.size(); ++i) *out[i] = number(name, value[i]);
            } else {
                throw DataError("property '" + std::string(name) +
                                "': expected a number, a list of 1 to 4 numbers or a texture's name, got " +
                                value.kindName());
            }
            props.entries.push_back(std::move(e));
        });
    }
    // Numbers are written as a list of four, so a property loaded from 1 comes out as [1, 0, 0,
    // 0], which loads back to the same value. An entry with a texture writes its name and drops
    // its numbers.
    void dump(const void* field, DataWriter& out) const override {
        out.beginObject();
        for (const auto& e : static_cast<const ShaderProperties*>(field)->entries) {
            out.key(e.name);
            if (!e.texture.empty()) {
                out.value(std::string_view(e.texture));
                continue;
            }
            out.beginArray();
            for (float x : {e.value.x, e.value.y, e.value.z, e.value.w}) out.value(static_cast<double>(x));
            out.endArray();
        }
        out.endObject();
    }

private:
    static float number(std::string_view name, const DataValue& v) {
        const double d = v.isNumber() ? v.asNumber() : 0.0;
        // The negated range test also catches NaN, which fails both comparisons. The bounds lie
        // just inside float's largest value, about 3.4028e38, so the cast below stays finite.
        if (!v.isNumber() || !(d > -3.4e38 && d < 3.4e38))
            throw DataError("property '" + std::string(name) + "': expected finite numbers");
        return static_cast<float>(d);
    }
};

}  // namespace

template <>
const FieldKind& basicFieldKind<ShaderProperties>() {
    static const ShaderPropertiesKind kind;
    return kind;
}

void Shader::describe(Fields<Shader>& f) {
    f.set("vertex", &Shader::vertex).dataFile();
    f.set("fragment", &Shader::fragment).dataFile();
    f.set("renderType", &Shader::renderType);
    f.set("blend", &Shader::blend);
    f.set("depthWrite", &Shader::depthWrite);
    f.set("doubleSided", &Shader::doubleSided);
}

void Shader::whenLoaded(World&) {
    if (vertex.empty() || fragment.empty())
        throw DataError((file().empty() ? std::string("shader") : file()) +
                        ": a shader needs both \"vertex\" and \"fragment\" (GLSL files under the data folder)");
}

void Material::describe(Fields<Material>& f) {
    f.set("shader", &Material::shader);
    f.set("properties", &Material::properties);
    f.set("baseColor", &Material::baseColor);
    f.set("emission", &Material::emission);
    f.set("unlit", &Material::unlit);
    f.set("transparent", &Material::transparent);
    f.set("flatShading", &Material::flatShading);
    f.set("doubleSided", &Material::doubleSided);
    f.set("texture", &Material::texture).dataFile();
    f.set("textureScale", &Material::textureScale);
    f.set("textureOffset", &Material::textureOffset);
    f.set("skyTop", &Material::skyTop);
    f.set("skyHorizon", &Material::skyHorizon);
    f.set("skyBottom", &Material::skyBottom);
}

// These names live in fields, not in the list, and callers ask here first. An entry in properties
// with one of these names is therefore passed over when numbers are read or written. "_BaseColor"
// and "_Color" share one field, so writing either changes both.
const Color* Material::builtinColour(std::string_view p) const {
    if (p == "_BaseColor" || p == "_Color") return &baseColor;
    if (p == "_EmissionColor") return &emission;
    if (p == "_SkyTop") return &skyTop;
    if (p == "_SkyHorizon") return &skyHorizon;
    if (p == "_SkyBottom") return &skyBottom;
    return nullptr;
}

Color* Material::builtinColour(std::string_view p) {
    return const_cast<Color*>(static_cast<const Material*>(this)->builtinColour(p));
}

std::string_view Material::renderType() const {
    // A shader's tag takes precedence over the transparent flag. The view points into the shader's
    // own string and is valid while that string is unchanged.
    if (const Shader* s = shader.get()) return s->renderType;
    return transparent ? "Transparent" : "Opaque";
}

std::string_view Material::textureProperty(std::string_view p) const {
    if (const ShaderProperties::Entry* e = properties.find(p)) return e->texture;
    return {};
}

// Changes the texture alone, keeping any numbers the entry has. Built-in colours hold no texture,
// so naming one here creates an entry in the list.
void Material::setTexture(std::string_view p, std::string_view t) {
    if (ShaderProperties::Entry* e = properties.find(p))
        e->texture.assign(t);
    else
        properties.entries.push_back({std::string(p), {}, std::string(t)});
}

void Material::setVector(std::string_view p, Vec4 v) {
    if (Color* c = builtinColour(p)) {
        *c = toColour(v);
    } else if (ShaderProperties::Entry* e = properties.find(p)) {
        e->value = v;
    } else {
        // Only a property's first write allocates; per-frame writes of it reuse the entry.
        properties.entries.push_back({std::string(p), v, {}});
    }
}

Vec4 Material::getVector(std::string_view p) const {
    if (const Color* c = builtinColour(p)) return toVec(*c);
    if (const ShaderProperties::Entry* e = properties.find(p)) return e->value;
    return {};
}

void Material::setColor(std::string_view p, Color c) { setVector(p, toVec(c)); }
Color Material::getColor(std::string_view p) const { return toColour(getVector(p)); }

// Reads, changes and writes back all four numbers: 2 written over (1, 0.5, 0, 1) gives (2, 0.5, 0,
// 1), and a new property becomes (2, 0, 0, 0). On a built-in colour it sets red.
void Material::setFloat(std::string_view p, float v) {
    Vec4 value = getVector(p);
    value.x = v;
    setVector(p, value);
}

float Material::getFloat(std::string_view p) const { return getVector(p).x; }

// Built-in colour names count as present even if nobody set them, and so does an entry that holds
// just a texture.
bool Material::hasProperty(std::string_view p) const { return builtinColour(p) || properties.find(p); }

// Copies field by field, so a field added to Material must be added here too, or instances fall
// back to its default. The property list is duplicated, while the shader is shared through its
// handle.
std::unique_ptr<Material> Material::instance() const {
    auto copy = std::make_unique<Material>();
    copy->baseColor = baseColor;
    copy->emission = emission;
    copy->unlit = unlit;
    copy->transparent = transparent;
    copy->flatShading = flatShading;
    copy->doubleSided = doubleSided;
    copy->texture = texture;
    copy->textureScale = textureScale;
    copy->textureOffset = textureOffset;
    copy->skyTop = skyTop;
    copy->skyHorizon = skyHorizon;
    copy->skyBottom = skyBottom;
    copy->shader = shader;
    copy->properties = properties;
    return copy;
}

}  // namespace qf
