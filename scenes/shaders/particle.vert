// Shared vertex stage of particle shaders: particles come in world space with their quad's
// texture coordinates (u across a segment, v along it) and colour.
#ifdef GL_ES
precision highp float;
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;

uniform mat4 uViewProj;

out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColour;

void main() {
  vWorldPos = aPosition;
  vUv = aUv;
  vColour = aColour;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
