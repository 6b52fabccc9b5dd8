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
uniform vec3 uFogColour;   // the sky's haze: what the water reflects at a glance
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

// One travelling wave along `dir`: its height and its slope, added into the normal.
vec3 wave(vec2 p, vec2 dir, float freq, float speed, float amp) {
  float phase = dot(p, dir) * freq + uTime * speed;
  return vec3(sin(phase) * amp, cos(phase) * amp * freq * dir);
}

void main() {
  vec2 screen = gl_FragCoord.xy / uScreenSize;
  float scene = linearDepth(texture(_CameraDepthTexture, screen).r);
  float own = linearDepth(gl_FragCoord.z);
  float below = max(scene - own, 0.0);

  // Edges of geometry seen through the water foam a little more, where the normals turn.
  vec3 sceneNormal = texture(_CameraNormalsTexture, screen).xyz * 2.0 - 1.0;
  float edge = 1.0 - clamp(abs(sceneNormal.z), 0.0, 1.0);

  // Four waves crossing at odd angles: a surface that moves without repeating to the eye.
  vec2 p = vWorldPos.xz;
  vec3 w = wave(p, vec2(0.8, 0.6), 2.1, 1.7, 0.05) + wave(p, vec2(-0.55, 0.83), 3.3, 2.3, 0.03) +
           wave(p, vec2(0.96, -0.28), 5.7, 3.1, 0.015) + wave(p, vec2(-0.2, -0.98), 9.0, 4.2, 0.008);
  vec3 n = normalize(vec3(-w.y, 1.0, -w.z));
  float ripple = w.x / 0.1;  // about -1 to 1

  float deep = clamp(below / max(_DepthFade, 1e-3), 0.0, 1.0);
  vec3 colour = mix(_ShallowColor.rgb, _DeepColor.rgb, deep);
  vec3 toLight = -uLightDir;
  colour *= 0.75 + 0.35 * max(dot(n, toLight), 0.0);

  // The sky at a glance, the sun's glint where the waves turn it to the eye.
  vec3 view = normalize(uCameraPos - vWorldPos);
  float fresnel = pow(1.0 - max(dot(n, view), 0.0), 4.0);
  colour = mix(colour, uFogColour * 1.05, clamp(fresnel * 0.8, 0.0, 0.6));
  vec3 halfway = normalize(toLight + view);
  float glint = pow(max(dot(n, halfway), 0.0), 180.0);
  float sheen = pow(max(dot(n, halfway), 0.0), 24.0);
  colour += vec3(1.0, 0.97, 0.9) * (glint * 1.6 + sheen * 0.18);

  // Foam: a band along whatever the water meets, broken up by the waves so that it laps.
  float band = _FoamWidth * (1.0 + 0.6 * edge) * (0.75 + 0.35 * ripple);
  float foam = 1.0 - smoothstep(0.25 * band, max(band, 1e-3), below);
  float lace = smoothstep(0.2, 0.7, sin(p.x * 11.0 + ripple * 2.0 + uTime * 1.1) * sin(p.y * 9.0 - uTime * 0.9) * 0.5 + 0.5);
  foam = max(foam * (0.6 + 0.4 * lace), 0.0);
  colour = mix(colour, _FoamColor.rgb, foam * _FoamColor.a);
  float alpha = mix(_ShallowColor.a, _DeepColor.a, deep);
  fragColour = vec4(colour, max(max(alpha, foam), glint));
}
