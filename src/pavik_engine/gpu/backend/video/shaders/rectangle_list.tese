#version 450
// The quad of a rectangle-list patch: (0,0) the right-angle corner, (1,0)
// and (0,1) the two others, (1,1) the corner opposite the right angle.
layout(quads, equal_spacing, cw) in;

#extension GL_GOOGLE_include_directive : require
#include "vertex_record.glsl"

layout(location = 0) in VertexRecord { VERTEX_RECORD_MEMBERS } vin[];
layout(location = 0) out VertexRecord { VERTEX_RECORD_MEMBERS } vout;

Vertex Input(int i) {
  Vertex v;
  READ_VERTEX(v, vin[i], gl_in[i].gl_Position)
  return v;
}

void main() {
  const int c = RightAngleCorner(gl_in[0].gl_Position, gl_in[1].gl_Position, gl_in[2].gl_Position);
  const Vertex v = Span(Input(c), Input((c + 1) % 3), Input((c + 2) % 3), gl_TessCoord.x, gl_TessCoord.y);
  gl_Position = v.position;
  WRITE_VERTEX(vout, v)
}
