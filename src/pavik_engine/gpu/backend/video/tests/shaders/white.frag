#version 450
// Every covered pixel white.

layout(location = 0) out vec4 outColor;

void main() { outColor = vec4(1.0); }
