#version 450
// A depth target resolved to the guest's depth-stencil words.
#extension GL_GOOGLE_include_directive : require
#include "utility_push.glsl"

layout(set = 0, binding = 0) uniform texture2D g_Depth[];
layout(set = 2, binding = 0) uniform utexture2D g_Stencil[];

#include "depth_word.glsl"

void main() {
  const ivec2 texel = ivec2(gl_FragCoord.xy) + ivec2(g_Push.translate);
  const float d = texelFetch(g_Depth[g_Push.textureIndex], texel, 0).r;
  const uint s = uintBitsToFloat(g_Push.param1) != 0.0 ? texelFetch(g_Stencil[g_Push.samplerIndex], texel, 0).r : 0u;
  WriteDepthWord(d, s);
}
