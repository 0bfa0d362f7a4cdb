#version 450
// The vertex colour times one texel of the bindless table.
#extension GL_GOOGLE_include_directive : require
#include "../../../backend/video/shaders/utility_push.glsl"

layout(set = 0, binding = 0) uniform texture2D g_Textures[];
layout(set = 1, binding = 0) uniform sampler g_Samplers[];

layout(location = 0) in vec2 inTexcoord;
layout(location = 1) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
  outColor = inColor * texture(sampler2D(g_Textures[nonuniformEXT(g_Push.textureIndex)],
                                         g_Samplers[nonuniformEXT(g_Push.samplerIndex)]),
                               inTexcoord);
}
