#version 450
// One texel of a smaller mip level: the average of the n x n texels (n =
// param0) of the source starting at the pixel position x n, each coordinate
// limited to the source's last texel.
#extension GL_GOOGLE_include_directive : require
#include "utility_push.glsl"

layout(set = 0, binding = 0) uniform texture2D g_Textures[];

layout(location = 0) out vec4 outColor;

void main() {
  // An n below 1 reads the one texel: an average of no texels has no value.
  const int n = max(int(g_Push.param0), 1);
  const ivec2 last = textureSize(g_Textures[g_Push.textureIndex], 0) - 1;
  const ivec2 origin = ivec2(gl_FragCoord.xy) * n;
  vec4 sum = vec4(0.0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      sum += texelFetch(g_Textures[g_Push.textureIndex], min(origin + ivec2(x, y), last), 0);
    }
  }
  outColor = sum / float(n * n);
}
