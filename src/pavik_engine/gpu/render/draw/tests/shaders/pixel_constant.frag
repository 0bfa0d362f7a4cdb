#version 450
// The pixel stage's float constant 0, from the draw's pixel-stage uniform
// buffer (set 6).
layout(set = 6, binding = 0) uniform PixelConstants { vec4 c[257]; } constants;
layout(location = 0) out vec4 colour;
void main() { colour = constants.c[0]; }
