#version 450
// Reads the vertex-stage constants (set 5) and the three constant addresses
// in the push constants, as the translated vertex shaders do.

layout(set = 5, binding = 0) uniform VertexConstants { vec4 v[256]; } vertexConstants;
layout(push_constant) uniform Addresses { uvec2 vertexAddress; uvec2 pixelAddress; uvec2 sharedAddress; } addresses;

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
  gl_Position = vec4(inPosition, 0.0, 1.0) + vertexConstants.v[0] * float(addresses.vertexAddress.x & 1u);
  outColor = inColor;
}
