#version 450
// Rectangle lists without geometry shaders: each primitive is a patch of
// three control points, tessellated once as a quad.
layout(vertices = 3) out;

#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout[];

void main() {
  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
  WRITE_VERTEX(vout[gl_InvocationID], vin[gl_InvocationID])
  if (gl_InvocationID == 0) {
    gl_TessLevelOuter[0] = 1.0;
    gl_TessLevelOuter[1] = 1.0;
    gl_TessLevelOuter[2] = 1.0;
    gl_TessLevelOuter[3] = 1.0;
    gl_TessLevelInner[0] = 1.0;
    gl_TessLevelInner[1] = 1.0;
  }
}
