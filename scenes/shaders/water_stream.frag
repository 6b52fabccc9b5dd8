#ifdef GL_ES
precision highp float;
#endif
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColour;

uniform vec4 _StartPoint;  // the jet's start, w = 0
uniform vec4 _EndPoint;    // where it ends: the surface hit, or its full length
uniform float _Distance;   // its length; 0 hides it
uniform float _Scale;      // half a segment's length
uniform float _Dissolve;   // grows once the jet is given up; 1 and more eat it away
uniform vec4 _Tint;
uniform float uTime;

layout(location = 0) out vec4 fragColour;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
  vec3 axis = _EndPoint.xyz - _StartPoint.xyz;
  float len = max(_Distance, 1e-4);
  float along = clamp(dot(vWorldPos - _StartPoint.xyz, axis) / (len * len), 0.0, 1.0);
  if (_Distance <= 0.0 || along >= 1.0) discard;

  // Round across the segment, a bright core, ripples flowing away from the nozzle. The ripples
  // only brighten, so the jet keeps its water colour along its whole length, and they fade
  // where they would crowd into beads far from the eye.
  float across = abs(vUv.x * 2.0 - 1.0);
  float body = 1.0 - across * across;
  float waves = along * len * 3.0 / max(_Scale, 1e-3);
  float crowd = clamp(1.5 - fwidth(waves) * 1.2, 0.0, 1.0);
  float flow = (0.5 + 0.5 * sin(waves - uTime * 18.0)) * crowd;
  float core = smoothstep(0.55, 0.0, across);
  vec3 colour = mix(_Tint.rgb * vColour.rgb, vec3(1.0), core * 0.45 + flow * 0.2);

  // Dissolve: noise along the jet falls below the threshold from the nozzle outwards.
  float noise = hash(floor(vec2(along * len * 6.0, vUv.x * 3.0)));
  float threshold = _Dissolve * 0.5 - along * 0.5;
  if (noise < threshold) discard;

  float alpha = body * vColour.a * _Tint.a * smoothstep(0.0, 0.04, along) * (1.0 - smoothstep(0.92, 1.0, along));
  fragColour = vec4(colour, alpha);
}
