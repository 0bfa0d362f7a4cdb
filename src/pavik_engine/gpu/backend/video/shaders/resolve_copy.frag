#version 450
// A texel-exact copy: the texel at the pixel position plus translate.
#extension GL_GOOGLE_include_directive : require
#include "utility_push.glsl"

layout(set = 0, binding = 0) uniform texture2D g_Textures[];

layout(location = 0) out vec4 outColor;

void main() {
  const ivec2 texel = ivec2(gl_FragCoord.xy) + ivec2(g_Push.translate);
  outColor = texelFetch(g_Textures[g_Push.textureIndex], texel, 0);
}
