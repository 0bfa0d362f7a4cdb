#version 450
// A rectangle-list primitive (three corners of a rectangle) as a strip of
// two triangles: the right-angle corner, the two others, and the fourth
// corner opposite the right angle.
#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"

layout(triangles) in;
layout(triangle_strip, max_vertices = 4) out;

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout;

Vertex Input(int i) {
  Vertex v;
  READ_VERTEX(v, vin[i], gl_in[i].gl_Position)
  return v;
}

void Emit(Vertex v) {
  gl_Position = v.position;
  WRITE_VERTEX(vout, v)
  EmitVertex();
}

void main() {
  const int c = RightAngleCorner(gl_in[0].gl_Position, gl_in[1].gl_Position, gl_in[2].gl_Position);
  const Vertex a = Input(c);
  const Vertex b = Input((c + 1) % 3);
  const Vertex d = Input((c + 2) % 3);
  Emit(a);
  Emit(b);
  Emit(d);
  Emit(Span(a, b, d, 1.0, 1.0));
  EndPrimitive();
}
