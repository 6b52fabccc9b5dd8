#ifdef GL_ES
precision highp float;
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;

uniform sampler2D _CameraDepthTexture;    // the drawing camera's opaque depth
uniform sampler2D _CameraNormalsTexture;  // view-space normals of the scene, n * 0.5 + 0.5
uniform vec2 uScreenSize;
uniform vec2 uClipPlanes;  // near, far
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform float uTime;
uniform vec4 _ShallowColor;
uniform vec4 _DeepColor;
uniform vec4 _FoamColor;
uniform float _DepthFade;   // world units over which the water turns deep
uniform float _FoamWidth;   // world units of foam along the edge

layout(location = 0) out vec4 fragColour;

float linearDepth(float d) {
  float n = uClipPlanes.x, f = uClipPlanes.y;
  float z = d * 2.0 - 1.0;
  return 2.0 * n * f / (f + n - z * (f - n));
}

void main() {
  vec2 screen = gl_FragCoord.xy / uScreenSize;
  float scene = linearDepth(texture(_CameraDepthTexture, screen).r);
  float own = linearDepth(gl_FragCoord.z);
  float below = max(scene - own, 0.0);

  // Edges of geometry seen through the water foam a little more, where the normals turn.
  vec3 sceneNormal = texture(_CameraNormalsTexture, screen).xyz * 2.0 - 1.0;
  float edge = 1.0 - clamp(abs(sceneNormal.z), 0.0, 1.0);

  float ripple = sin(vWorldPos.x * 1.7 + uTime * 1.3) * sin(vWorldPos.z * 1.3 - uTime * 1.1);
  vec3 n = normalize(vec3(ripple * 0.12, 1.0, ripple * 0.08));
  float deep = clamp(below / max(_DepthFade, 1e-3), 0.0, 1.0);
  vec3 colour = mix(_ShallowColor.rgb, _DeepColor.rgb, deep);
  colour *= 0.8 + 0.3 * max(dot(n, -uLightDir), 0.0);
  vec3 view = normalize(uCameraPos - vWorldPos);
  colour += vec3(0.5) * pow(max(dot(reflect(uLightDir, n), view), 0.0), 24.0);

  float foamBand = _FoamWidth * (1.0 + 0.6 * edge) * (0.8 + 0.2 * ripple);
  float foam = 1.0 - smoothstep(0.0, max(foamBand, 1e-3), below);
  colour = mix(colour, _FoamColor.rgb, foam * _FoamColor.a);
  float alpha = mix(_ShallowColor.a, _DeepColor.a, deep);
  fragColour = vec4(colour, max(alpha, foam));
}
