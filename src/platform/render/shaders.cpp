/*
 * Turns GLSL text into linked GL programs and holds the engine's own sources for lit meshes, the
 * sky and flat coloured geometry. Both three-argument entry points end in the compileProgram
 * overload that takes a version string; it compiles the vertex stage, then the fragment stage, and
 * links them. A failure at any step frees the GL objects made so far and throws with the driver's
 * log. Variants of one source come from #define lines placed between the version line and the
 * body.
 */
#include "platform/render/shaders.hpp"

#include "platform/render/gl.hpp"

#include <stdexcept>
#include <string>

namespace qf::shaders {

namespace {

#ifdef QF_GLES3
constexpr const char* kVersion = "#version 300 es\n";
#else
constexpr const char* kVersion = "#version 330 core\n";
#endif

// Hands the caller a shader object to delete; on failure the object is deleted here before the
// throw, so nothing is left to clean up.
GLuint compileStage(const char* name, GLenum stage, const char* body, const char* version) {
    GLuint shader = glCreateShader(stage);
    // The version string has to be the first part: GLSL accepts only white space and comments
    // before #version. The null length array further down tells GL that both parts end at their
    // terminating zero.
    const char* parts[] = {version, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The log belongs to the shader object, so it is copied out before the delete. A log
        // longer than the buffer is cut at 2047 characters and still terminated.
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader '") + name + "' " +
                                 (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 " stage does not compile: " + log);
    }
    return shader;
}

}  // namespace

std::uint32_t compileProgram(const char* name, const char* vertex, const char* fragment) {
    return compileProgram(name, vertex, fragment, kVersion);
}

// Both stages get the same defines, which the lit pair relies on: with "#define FACETED\n" the
// vertex stage computes vLight and the fragment stage multiplies by it. End each define with a
// newline, or the body's first characters join its line.
std::uint32_t compileProgramWith(const char* name, const char* vertex, const char* fragment, const char* defines) {
    const std::string header = std::string(kVersion) + defines;
    return compileProgram(name, vertex, fragment, header.c_str());
}

std::uint32_t compileProgram(const char* name, const char* vertex, const char* fragment, const char* version) {
    GLuint vs = compileStage(name, GL_VERTEX_SHADER, vertex, version);
    GLuint fs = 0;
    try {
        fs = compileStage(name, GL_FRAGMENT_SHADER, fragment, version);
    } catch (...) {
        // The vertex shader already exists when the fragment stage throws, and no other code holds
        // its name.
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it when the program goes, so callers
    // have just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
    }
    return program;
}

// Attribute locations 0 to 3 are fixed here and the mesh's vertex setup must match them. The blend
// delta moves positions only; normals stay those of the base mesh. Ambient light runs from 0.8 of
// uAmbient on a face looking down (n.y = -1) to 1.0 on one looking up.
const char* const kLitVertex = R"(
#ifdef GL_ES
precision highp float;
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aBlendDelta;

uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform float uBlend;
uniform vec4 uUvTransform;  // scale xy, offset zw
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColour;
uniform vec3 uAmbient;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLight;

void main() {
  vec4 world = uModel * vec4(aPosition + aBlendDelta * uBlend, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#ifdef FACETED
  // The face's own normal at each of its corners: its light is the same all over it, so it is
  // worked out here, three times a triangle, instead of at every pixel.
  vec3 n = normalize(vNormal);
  if (dot(n, uCameraPos - world.xyz) < 0.0) n = -n;
  vLight = uAmbient * (0.9 + 0.1 * n.y) + uLightColour * max(dot(n, -uLightDir), 0.0);
#else
  vLight = vec3(1.0);
#endif
  gl_Position = uViewProj * world;
}
)";

// Emission is added after lighting but before fog, so distance hides glowing surfaces too; alpha
// is left untouched by both. With a fog range of 10 to 50, a point 30 away gives f = (50 - 30) /
// 40 = 0.5, an even mix. The 1e-4 floor avoids dividing by zero when start and end are equal.
const char* const kLitFragment = R"(
#ifdef GL_ES
precision highp float;
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLight;

uniform mat4 uView;
uniform vec3 uCameraPos;
uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uLightDir;     // unit, the way the light travels
uniform vec3 uLightColour;  // colour times intensity
uniform vec3 uAmbient;
uniform vec2 uFogRange;     // start, end
uniform vec3 uFogColour;

layout(location = 0) out vec4 fragColour;

// Built once for each mix of UNLIT, SMOOTH (the mesh's normals, else the face's), FACETED (a
// flat-shaded mesh whose corners carry their faces' normals, lit at the corners), TEXTURED, FOG
// and NORMALS_VIEW (view-space normals as colour) that materials use, rather than branching on
// uniforms: a software rasteriser runs both sides of a branch for every pixel.
void main() {
  vec3 toCamera = uCameraPos - vWorldPos;
#if !defined(UNLIT) && !defined(FACETED)
#ifdef SMOOTH
  vec3 n = normalize(vNormal);
#else
  vec3 n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
#endif
  // Screen-space derivatives give the face normal up to sign; face it towards the viewer.
  if (dot(n, toCamera) < 0.0) n = -n;
#endif
#ifdef NORMALS_VIEW
  fragColour = vec4(normalize(mat3(uView) * n) * 0.5 + 0.5, 1.0);
#else
  vec4 albedo = uBaseColor;
#ifdef TEXTURED
  albedo *= texture(uTexture, vUv);
#endif
  vec3 colour = albedo.rgb;
#if defined(FACETED)
  colour = albedo.rgb * vLight;
#elif !defined(UNLIT)
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // A little sky tint from above keeps the shadowed sides from going flat grey.
  vec3 ambient = uAmbient * (0.9 + 0.1 * n.y);
  colour = albedo.rgb * (ambient + uLightColour * diffuse);
#endif
  colour += uEmission;
#ifdef FOG
  float d = length(toCamera);
  float f = clamp((uFogRange.y - d) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
  colour = mix(uFogColour, colour, f);
#endif
  fragColour = vec4(colour, albedo.a);
#endif
}
)";

// Draw three vertices; no attributes are read. Vertex ids 0, 1 and 2 give the corners (-1,-1),
// (3,-1) and (-1,3). Depth comes out as exactly 1.0, so against a depth buffer cleared to 1.0 the
// depth test must accept equal values.
const char* const kSkyVertex = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform mat4 uInvViewProj;  // inverse of projection times the view's rotation
out vec4 vFar;
void main() {
  // One triangle covering the viewport.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The far point before its divide is linear across the screen: worked out at the corners,
  // not at every pixel.
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  // On the far plane: drawn after the opaque objects, it shades only the pixels they left.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The divide by w has to wait until here, since only the undivided point interpolates linearly.
// The gradient reaches uTop at y = 0.6 and uBottom at y = -0.3; at y = 0.3 it is halfway from
// horizon to top.
const char* const kSkyFragment = R"(
#ifdef GL_ES
precision highp float;
#endif
in vec4 vFar;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
layout(location = 0) out vec4 fragColour;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w);
  float y = dir.y;
  vec3 colour = y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.6, y))
                         : mix(uHorizon, uBottom, smoothstep(0.0, 0.3, -y));
  fragColour = vec4(colour, 1.0);
}
)";

// Locations 1 and 2 mean UV and colour here, unlike in the lit shader, so the two need different
// vertex layouts.
const char* const kFlatVertex = R"(
#ifdef GL_ES
precision highp float;
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* const kFlatFragment = R"(
#ifdef GL_ES
precision highp float;
#endif
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColour;
void main() {
#ifdef PLAIN
  // Plain colour, for what would be drawn with the white square: the same pixels unsampled.
  fragColour = vColour;
#else
  fragColour = vColour * texture(uTexture, vUv);
#endif
}
)";

}  // namespace qf::shaders
