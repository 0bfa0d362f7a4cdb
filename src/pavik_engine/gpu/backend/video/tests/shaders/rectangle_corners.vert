#version 450
// The three corners of a rectangle covering the whole target, (-1,-1),
// (1,-1) and (-1,1), with the right angle at vertex param1 of the push
// block; the vertex record as the draw's vertex shaders write it.

layout(push_constant, std430) uniform UtilityPush {
  vec2 scale;
  vec2 translate;
  uint textureIndex;
  uint samplerIndex;
  float param0;
  uint param1;
} g_Push;

layout(location = 0) out VertexRecord {
  vec4 texcoord;
  vec4 color;
  vec4 normal;
  vec4 tangent;
  vec4 binormal;
  vec2 pointCoord;
  float pointSize;
} vout;

void main() {
  const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
  const uint corner = (uint(gl_VertexIndex) + 3u - g_Push.param1) % 3u;
  gl_Position = vec4(corners[corner], 0.0, 1.0);
  vout.texcoord = vec4(0.0);
  vout.color = vec4(1.0);
  vout.normal = vec4(0.0);
  vout.tangent = vec4(0.0);
  vout.binormal = vec4(0.0);
  vout.pointCoord = vec2(0.0);
  vout.pointSize = 0.0;
}
