#version 450
// Point sprites without geometry shaders: each point is a patch of one
// control point, tessellated once as a quad; a point of negative size is
// culled.
layout(vertices = 1) out;

#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout[];

void main() {
  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
  WRITE_VERTEX(vout[gl_InvocationID], vin[gl_InvocationID])
  const float level = vin[0].pointSize < 0.0 ? 0.0 : 1.0;
  gl_TessLevelOuter[0] = level;
  gl_TessLevelOuter[1] = level;
  gl_TessLevelOuter[2] = level;
  gl_TessLevelOuter[3] = level;
  gl_TessLevelInner[0] = level;
  gl_TessLevelInner[1] = level;
}
