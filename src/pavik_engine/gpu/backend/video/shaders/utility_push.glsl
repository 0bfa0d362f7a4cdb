// The push block and bindless tables of the fixed graphics shaders: set 0
// the texture table, set 1 the sampler table, set 2 the texture table read
// as integer textures.
#extension GL_EXT_nonuniform_qualifier : require
#extension GL_EXT_samplerless_texture_functions : require

layout(push_constant, std430) uniform UtilityPush {
  vec2 scale;
  vec2 translate;
  uint textureIndex;
  uint samplerIndex;
  float param0;
  uint param1;
} g_Push;
