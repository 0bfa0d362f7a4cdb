#version 450
// A point as a square of two triangles around its position, with point
// coordinates (0,0) to (1,1); a point of negative size is dropped.
#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"
#include "point_size.glsl"

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout;

void main() {
  if (vin[0].pointSize < 0.0) return;
  Vertex v;
  READ_VERTEX(v, vin[0], gl_in[0].gl_Position)
  const vec2 half_extent = PointHalfExtent(v.pointSize, v.position.w);
  for (int k = 0; k < 4; ++k) {
    const vec2 coord = vec2(float(k & 1), float(k >> 1));
    gl_Position = vec4(v.position.xy + (2.0 * coord - 1.0) * half_extent, v.position.zw);
    v.pointCoord = coord;
    WRITE_VERTEX(vout, v)
    EmitVertex();
  }
  EndPrimitive();
}
