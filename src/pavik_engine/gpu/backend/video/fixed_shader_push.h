#pragma once
// The push-constant blocks of the renderer's fixed shaders, as the shaders
// under shaders/ declare them (the stream conversion's is StreamConvertPush
// of render/vertex_format/stream_convert.h).

#include <cstdint>

namespace pavik::gpu {

// The present, depth-resolve, resolve-copy and mip shaders (g_Push).
// `param1` is 32 bits that each shader reads its own way: the present
// shader as an unsigned integer (the gamma table's slot), the depth resolve
// as a float (1.0: read the stencil).
struct UtilityPush {
  float scale[2];
  float translate[2];
  uint32_t textureIndex;
  uint32_t samplerIndex;
  float param0;
  uint32_t param1;
};
static_assert(sizeof(UtilityPush) == 32);

// The render-target readback pass.
struct TargetReadbackPush {
  uint32_t textureIndex;
  uint32_t width;
  uint32_t height;
  uint32_t scaleNumerator;
  uint32_t scaleDenominator;
  uint32_t pad0;
  uint32_t pad1;
  uint32_t pad2;
};
static_assert(sizeof(TargetReadbackPush) == 32);

}  // namespace pavik::gpu
