#version 450
// One triangle over the whole target whose first interpolant is the target
// coordinate (0 to 1 across the target, 0 at the top left); the others are
// zero.
layout(location = 0) out vec4 interpolants[24];
void main() {
  for (int i = 1; i < 24; i++) interpolants[i] = vec4(0.0);
  vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  interpolants[0] = vec4(corner, 0.0, 1.0);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
