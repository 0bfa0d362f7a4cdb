#version 450
#extension GL_EXT_nonuniform_qualifier : require
// Fetch slot 0's two-dimensional texture, found through its texture and
// sampler words in the shared constants (set 7), sampled at the pixel.
layout(set = 0, binding = 0) uniform texture2D textures2D[];
layout(set = 3, binding = 0) uniform sampler samplers[];
layout(set = 7, binding = 0) uniform SharedConstants { uvec4 words[85]; } block;
layout(location = 0) out vec4 colour;
void main() {
  uint textureSlot = block.words[0].x & 0x3FFFFFFu;
  uint samplerSlot = block.words[24].x;
  vec2 uv = gl_FragCoord.xy / vec2(64.0, 32.0);
  colour = texture(sampler2D(textures2D[textureSlot], samplers[samplerSlot]), uv);
}
