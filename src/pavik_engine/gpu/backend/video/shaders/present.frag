#version 450
// The game image: sampled, clamped, raised to param0, and when param1 names
// a gamma lookup texture, each channel looked up in it.
#extension GL_GOOGLE_include_directive : require
#include "utility_push.glsl"

layout(set = 0, binding = 0) uniform texture2D g_Textures[];
layout(set = 1, binding = 0) uniform sampler g_Samplers[];

layout(location = 0) in vec2 inTexcoord;
layout(location = 0) out vec4 outColor;

void main() {
  vec3 color = texture(sampler2D(g_Textures[g_Push.textureIndex], g_Samplers[g_Push.samplerIndex]), inTexcoord).rgb;
  color = pow(clamp(color, 0.0, 1.0), vec3(g_Push.param0));
  if (g_Push.param1 != 0u) {
    const ivec3 n = ivec3(roundEven(color * 255.0));
    color.r = texelFetch(g_Textures[g_Push.param1], ivec2(n.r, 0), 0).r;
    color.g = texelFetch(g_Textures[g_Push.param1], ivec2(n.g, 0), 0).g;
    color.b = texelFetch(g_Textures[g_Push.param1], ivec2(n.b, 0), 0).b;
  }
  outColor = vec4(color, 1.0);
}
