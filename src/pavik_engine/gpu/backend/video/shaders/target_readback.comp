#version 450
// A render target read back as the guest's A8R8G8B8 words: each output
// pixel averages its box of host texels (the target is drawn at the
// resolution scale numerator / denominator).
#extension GL_EXT_nonuniform_qualifier : require
#extension GL_EXT_samplerless_texture_functions : require

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 0) uniform texture2D g_Textures[];
layout(set = 1, binding = 0, std430) buffer Words {
  uint g_Words[];
};

layout(push_constant, std430) uniform TargetReadbackPush {
  uint textureIndex;
  uint width;
  uint height;
  uint scaleNumerator;
  uint scaleDenominator;
  uint pad0;
  uint pad1;
  uint pad2;
} g_Push;

uint HostEdge(uint guest) {
  return (guest * 2u * g_Push.scaleNumerator + g_Push.scaleDenominator) / (2u * g_Push.scaleDenominator);
}

void main() {
  const uvec2 pixel = gl_GlobalInvocationID.xy;
  // A scale denominator of 0 would divide by zero in every box edge: such a
  // pass writes nothing.
  if (pixel.x >= g_Push.width || pixel.y >= g_Push.height || g_Push.scaleDenominator == 0u) return;
  const ivec2 last = textureSize(g_Textures[g_Push.textureIndex], 0) - 1;
  const ivec2 begin = min(ivec2(HostEdge(pixel.x), HostEdge(pixel.y)), last);
  const ivec2 end = clamp(ivec2(HostEdge(pixel.x + 1u), HostEdge(pixel.y + 1u)), begin + 1, last + 1);
  vec3 sum = vec3(0.0);
  for (int y = begin.y; y < end.y; ++y) {
    for (int x = begin.x; x < end.x; ++x) {
      sum += texelFetch(g_Textures[g_Push.textureIndex], ivec2(x, y), 0).rgb;
    }
  }
  const ivec2 box = end - begin;
  const uvec3 c = uvec3(clamp(sum / float(box.x * box.y), 0.0, 1.0) * 255.0 + 0.5);
  g_Words[pixel.y * g_Push.width + pixel.x] = 0xFFu | (c.r << 8) | (c.g << 16) | (c.b << 24);
}
