#version 460
#extension GL_EXT_ray_tracing : require

layout(location = 0) rayPayloadInEXT vec4 payload;
hitAttributeEXT vec2 attributes;

void main() {
  payload = vec4(attributes, 0.0, 1.0);
}
