#version 450
// One triangle over the whole target, with the interpolants a translated
// pixel shader reads (all zero).
layout(location = 0) out vec4 interpolants[24];
void main() {
  for (int i = 0; i < 24; i++) interpolants[i] = vec4(0.0);
  vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
