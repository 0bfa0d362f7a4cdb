#version 450
#extension GL_EXT_nonuniform_qualifier : require
// Samples the bindless tables (sets 0 to 3) and reads the pixel-stage and
// shared constants (sets 6 and 7), as the translated pixel shaders do;
// writes two colour targets.

layout(set = 0, binding = 0) uniform texture2D textures2D[];
layout(set = 1, binding = 0) uniform texture3D textures3D[];
layout(set = 2, binding = 0) uniform textureCube texturesCube[];
layout(set = 3, binding = 0) uniform sampler samplers[];
layout(set = 6, binding = 0) uniform PixelConstants { vec4 v[256]; } pixelConstants;
layout(set = 7, binding = 0) uniform SharedConstants { uvec4 words[85]; } sharedConstants;

layout(location = 0) in vec4 inColor;
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outSecond;

void main() {
  uint slot = sharedConstants.words[0].x;
  uint samplerSlot = sharedConstants.words[32].x;
  vec4 t = texture(sampler2D(textures2D[nonuniformEXT(slot)], samplers[nonuniformEXT(samplerSlot)]), vec2(0.5));
  t += texture(sampler3D(textures3D[nonuniformEXT(slot)], samplers[nonuniformEXT(samplerSlot)]), vec3(0.5));
  t += texture(samplerCube(texturesCube[nonuniformEXT(slot)], samplers[nonuniformEXT(samplerSlot)]), vec3(0.5));
  outColor = inColor * pixelConstants.v[0] + t;
  outSecond = t;
}
