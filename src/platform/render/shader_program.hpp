#pragma once
// A shader asset compiled for drawing: its GL program and its uniforms, each looked up once
// and sorted into what the engine fills (matrices, camera, time, light, fog, the camera's
// depth texture) and what comes from the material by name (numbers and textures).
#include <cstdint>
#include <string>
#include <vector>

namespace qf {

enum class ShaderBlend;

class ShaderProgram {
public:
    enum class Role {
        Model,
        ViewProj,
        View,
        Proj,
        NormalMatrix,
        CameraPos,
        Time,
        ScreenSize,
        ClipPlanes,
        LightDir,
        LightColour,
        Ambient,
        FogOn,
        FogRange,
        FogColour,
        DepthTexture,     // "_CameraDepthTexture": the drawing camera's depth
        MaterialValue,    // float, vec2, vec3, vec4, int or bool: the material's property of that name
        MaterialTexture,  // sampler2D: the material's texture property, or a global texture of that name
    };
    struct Uniform {
        std::string name;
        int location;
        std::uint32_t type;  // GL type
        Role role;
    };

    /// Compiles the sources (with the build's version line, or `version` when given); throws
    /// std::runtime_error naming `name` and the stage that failed.
    ShaderProgram(const std::string& name, const std::string& vertex, const std::string& fragment, ShaderBlend blend,
                  bool depthWrite, bool doubleSided, const char* version = nullptr);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    std::uint32_t id() const { return id_; }
    const std::vector<Uniform>& uniforms() const { return uniforms_; }
    ShaderBlend blend() const { return blend_; }
    bool depthWrite() const { return depthWrite_; }
    bool doubleSided() const { return doubleSided_; }

private:
    std::uint32_t id_ = 0;
    std::vector<Uniform> uniforms_;
    ShaderBlend blend_;
    bool depthWrite_;
    bool doubleSided_;
};

}  // namespace qf
