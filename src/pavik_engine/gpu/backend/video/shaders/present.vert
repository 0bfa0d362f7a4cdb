#version 450
// One triangle that covers the viewport; texture coordinates scaled and
// translated by the push block.
#extension GL_GOOGLE_include_directive : require
#include "utility_push.glsl"

layout(location = 0) out vec2 outTexcoord;

void main() {
  const uint i = uint(gl_VertexIndex);
  const vec2 t = vec2(float((i * 2u) & 2u), float(i & 2u));
  // Vulkan's clip space points down: the y of (2 t.x - 1, 1 - 2 t.y) negated.
  gl_Position = vec4(2.0 * t.x - 1.0, 2.0 * t.y - 1.0, 0.0, 1.0);
  outTexcoord = t * g_Push.scale + g_Push.translate;
}
