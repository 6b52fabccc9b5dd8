#include "platform/render/material.hpp"

namespace qf {

namespace {

Vec4 toVec(Color c) { return {c.r, c.g, c.b, c.a}; }
Color toColour(Vec4 v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

void Material::describe(Fields<Material>& f) {
    f.set("baseColor", &Material::baseColor);
    f.set("emission", &Material::emission);
    f.set("unlit", &Material::unlit);
    f.set("transparent", &Material::transparent);
    f.set("flatShading", &Material::flatShading);
    f.set("doubleSided", &Material::doubleSided);
    f.set("texture", &Material::texture);
    f.set("textureScale", &Material::textureScale);
    f.set("textureOffset", &Material::textureOffset);
    f.set("skyTop", &Material::skyTop);
    f.set("skyHorizon", &Material::skyHorizon);
    f.set("skyBottom", &Material::skyBottom);
}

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

const Material::Property* Material::find(std::string_view p) const {
    for (const Property& e : extra_)
        if (e.name == p) return &e;
    return nullptr;
}

Material::Property* Material::find(std::string_view p) {
    return const_cast<Property*>(static_cast<const Material*>(this)->find(p));
}

void Material::setVector(std::string_view p, Vec4 v) {
    if (Color* c = builtinColour(p)) {
        *c = toColour(v);
    } else if (Property* e = find(p)) {
        e->value = v;
    } else {
        // Only a property's first write allocates; per-frame writes of it reuse the entry.
        extra_.push_back({std::string(p), v});
    }
}

Vec4 Material::getVector(std::string_view p) const {
    if (const Color* c = builtinColour(p)) return toVec(*c);
    if (const Property* e = find(p)) return e->value;
    return {};
}

void Material::setColor(std::string_view p, Color c) { setVector(p, toVec(c)); }
Color Material::getColor(std::string_view p) const { return toColour(getVector(p)); }

void Material::setFloat(std::string_view p, float v) {
    Vec4 value = getVector(p);
    value.x = v;
    setVector(p, value);
}

float Material::getFloat(std::string_view p) const { return getVector(p).x; }

bool Material::hasProperty(std::string_view p) const { return builtinColour(p) || find(p); }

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
    copy->extra_ = extra_;
    return copy;
}

}  // namespace qf
