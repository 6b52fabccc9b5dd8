/*
 * Builds a GL program from two sources, then asks the linked program which uniforms it kept and
 * stores each with its location, type and role. Drawing code can then walk that list and switch on
 * the role instead of looking names up again. Construction and destruction both call GL, so the
 * context must be current for each.
 */
#include "platform/render/shader_program.hpp"

#include "platform/render/gl.hpp"

#include <string_view>

#include "platform/render/material.hpp"
#include "platform/render/shaders.hpp"

namespace qf {

namespace {

// The table is searched before the type is looked at; otherwise "_CameraDepthTexture", declared as
// a sampler2D, would be taken for a material texture. Matching is exact, so "uTime" gives Time but
// "utime" falls through to the material roles.
ShaderProgram::Role roleOf(std::string_view name, GLenum type) {
  using R = ShaderProgram::Role;
  struct Named {
    std::string_view name;
    R role;
  };
  static constexpr Named engine[] = {
      {"uModel", R::Model},          {"uViewProj", R::ViewProj},       {"uView", R::View},
      {"uProj", R::Proj},            {"uNormalMatrix", R::NormalMatrix}, {"uCameraPos", R::CameraPos},
      {"uTime", R::Time},            {"uScreenSize", R::ScreenSize},   {"uClipPlanes", R::ClipPlanes},
      {"uLightDir", R::LightDir},    {"uLightColour", R::LightColour}, {"uAmbient", R::Ambient},
      {"uFogOn", R::FogOn},          {"uFogRange", R::FogRange},       {"uFogColour", R::FogColour},
      {"_CameraDepthTexture", R::DepthTexture},
  };
  for (const Named& n : engine)
    if (n.name == name) return n.role;
  return type == GL_SAMPLER_2D ? R::MaterialTexture : R::MaterialValue;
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
    const std::string uniformName(buffer, static_cast<std::size_t>(length));
    const int location = glGetUniformLocation(id_, uniformName.c_str());
    // Members of uniform blocks are listed as active but have no location, so they cannot be set
    // singly.
    if (location < 0) continue;
    uniforms_.push_back({uniformName, location, type, roleOf(uniformName, type)});
  }
}

ShaderProgram::~ShaderProgram() {
  if (id_) glDeleteProgram(id_);
}

}  // namespace qf
