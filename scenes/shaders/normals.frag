#ifdef GL_ES
precision highp float;
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;

uniform mat4 uView;
uniform vec3 uCameraPos;

layout(location = 0) out vec4 fragColour;

void main() {
  // Faces of flat-shaded meshes: the derivative normal, turned towards the viewer.
  vec3 n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
  if (dot(n, uCameraPos - vWorldPos) < 0.0) n = -n;
  fragColour = vec4(normalize(mat3(uView) * n) * 0.5 + 0.5, 1.0);
}
