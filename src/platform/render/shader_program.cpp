/*
 * Compiles a shader program and lists its active uniforms, each with its location, GL type and the
 * role that says which engine or material value fills it. The constructor asks GL for each
 * uniform, takes the role from roleOf() and checks the declared type with uniformMismatch(). A
 * uniform that cannot be filled makes construction fail with a message naming it. Construction and
 * destruction both call GL, so the context must be current.
 */
#include "platform/render/shader_program.hpp"

#include "platform/render/gl.hpp"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "platform/render/material.hpp"
#include "platform/render/shaders.hpp"

namespace qf {

namespace {

// Engine names are matched whatever their type: uTime declared as a vec3 still gets the Time role
// and is refused by the type check later. Other names belong to the material, split by whether
// they are a sampler2D.
ShaderProgram::Role roleOf(std::string_view name, GLenum type) {
    using R = ShaderProgram::Role;
    struct Named {
        std::string_view name;
        R role;
    };
    // A new engine uniform needs a row here and a case in expectedType(); without the case it
    // would be checked as a material value.
    static constexpr Named engine[] = {
        {"uModel", R::Model},
        {"uViewProj", R::ViewProj},
        {"uView", R::View},
        {"uProj", R::Proj},
        {"uNormalMatrix", R::NormalMatrix},
        {"uCameraPos", R::CameraPos},
        {"uTime", R::Time},
        {"uScreenSize", R::ScreenSize},
        {"uClipPlanes", R::ClipPlanes},
        {"uLightDir", R::LightDir},
        {"uLightColour", R::LightColour},
        {"uAmbient", R::Ambient},
        {"uFogOn", R::FogOn},
        {"uFogRange", R::FogRange},
        {"uFogColour", R::FogColour},
        {"_CameraDepthTexture", R::DepthTexture},
    };
    for (const Named& n : engine)
        if (n.name == name) return n.role;
    return type == GL_SAMPLER_2D ? R::MaterialTexture : R::MaterialValue;
}

// The GL type the engine fills a uniform of this role with, or 0 for material values, which
// may be any of the types the material's numbers fill.
GLenum expectedType(ShaderProgram::Role role) {
    using R = ShaderProgram::Role;
    switch (role) {
        case R::Model:
        case R::ViewProj:
        case R::View:
        case R::Proj:
            return GL_FLOAT_MAT4;
        case R::NormalMatrix:
            return GL_FLOAT_MAT3;
        case R::CameraPos:
        case R::LightDir:
        case R::LightColour:
        case R::Ambient:
        case R::FogColour:
            return GL_FLOAT_VEC3;
        case R::Time:
            return GL_FLOAT;
        case R::ScreenSize:
        case R::ClipPlanes:
        case R::FogRange:
            return GL_FLOAT_VEC2;
        case R::FogOn:
            return GL_INT;
        case R::DepthTexture:
        case R::MaterialTexture:
            return GL_SAMPLER_2D;
        case R::MaterialValue:
            return 0;
    }
    return 0;
}

const char* typeName(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return "float";
        case GL_FLOAT_VEC2:
            return "vec2";
        case GL_FLOAT_VEC3:
            return "vec3";
        case GL_FLOAT_VEC4:
            return "vec4";
        case GL_INT:
            return "int";
        case GL_BOOL:
            return "bool";
        case GL_FLOAT_MAT3:
            return "mat3";
        case GL_FLOAT_MAT4:
            return "mat4";
        case GL_SAMPLER_2D:
            return "sampler2D";
        default:
            return "type the engine does not fill";
    }
}

// Why the engine cannot fill the uniform ("" when it can): set with the wrong type, GL refuses
// the call and the frame would stop on the error.
std::string uniformMismatch(const ShaderProgram::Uniform& u) {
    const GLenum wanted = expectedType(u.role);
    if (wanted != 0) {
        // A flag may be declared either way; both take an integer.
        if (u.type == wanted || (wanted == GL_INT && u.type == GL_BOOL)) return {};
        return "uniform '" + u.name + "' is declared a " + typeName(u.type) + ", but is given a " + typeName(wanted);
    }
    // Only material values get here. A sampler2D has the texture role, so another sampler type,
    // such as samplerCube, ends in the default case.
    switch (u.type) {
        case GL_FLOAT:
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
        case GL_INT:
        case GL_BOOL:
            return {};
        default:
            break;
    }
    return "uniform '" + u.name + "' is a " + typeName(u.type) + " (GL type 0x" + [&] {
        char hex[16];
        // The number identifies types that typeName() has no word for; a samplerCube shows as
        // 8B60.
        std::snprintf(hex, sizeof hex, "%04X", u.type);
        return std::string(hex);
    }() + "), which no material property fills (numbers give float, vec2 to vec4, int or bool; textures sampler2D)";
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                             ShaderBlend blend, bool depthWrite, bool doubleSided, const char* version)
    : blend_(blend), depthWrite_(depthWrite), doubleSided_(doubleSided) {
    id_ = version ? shaders::compileProgram(name.c_str(), vertex.c_str(), fragment.c_str(), version)
                  : shaders::compileProgram(name.c_str(), vertex.c_str(), fragment.c_str());
    GLint count = 0;
    glGetProgramiv(id_, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buffer[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id_, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        // The length GL returns leaves out the terminating null, so it is the exact size of the
        // name.
        const std::string uniformName(buffer, static_cast<std::size_t>(length));
        const int location = glGetUniformLocation(id_, uniformName.c_str());
        // GL gives -1 for active uniforms without a location, such as members of a uniform block.
        // They cannot be set one by one, so they are not listed.
        if (location < 0) continue;
        uniforms_.push_back({uniformName, location, type, roleOf(uniformName, type)});
        if (const std::string why = uniformMismatch(uniforms_.back()); !why.empty()) {
            // The destructor does not run when a constructor throws, so the program must be
            // deleted here or it would leak.
            glDeleteProgram(id_);
            id_ = 0;
            throw std::runtime_error(name + ": " + why);
        }
    }
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

}  // namespace qf
