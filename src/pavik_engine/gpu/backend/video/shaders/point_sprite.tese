#version 450
// The square of a point-sprite patch; the tessellation coordinate is the
// point coordinate.
layout(quads, equal_spacing, cw) in;

#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"
#include "point_size.glsl"

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout;

void main() {
  Vertex v;
  READ_VERTEX(v, vin[0], gl_in[0].gl_Position)
  const vec2 half_extent = PointHalfExtent(v.pointSize, v.position.w);
  v.pointCoord = gl_TessCoord.xy;
  gl_Position = vec4(v.position.xy + (2.0 * v.pointCoord - 1.0) * half_extent, v.position.zw);
  WRITE_VERTEX(vout, v)
}
