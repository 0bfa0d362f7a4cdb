#version 450
// The overlays' 2-D vertices: positions in the overlay's coordinate space,
// scaled and translated by the push block into clip space.
#extension GL_GOOGLE_include_directive : require
#include "../../../backend/video/shaders/utility_push.glsl"

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTexcoord;
layout(location = 2) in vec4 inColor;

layout(location = 0) out vec2 outTexcoord;
layout(location = 1) out vec4 outColor;

void main() {
  const vec2 clip = inPosition * g_Push.scale + g_Push.translate;
  // Vulkan's clip space points down.
  gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
  outTexcoord = inTexcoord;
  outColor = inColor;
}
