#pragma once
// One level and layer of a guest texture turned into host rows: untiled,
// byte-swapped by the fetch constant's endian mode and converted to the host
// format.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"
#include "src/pavik_engine/gpu/render/textures/texture_formats.h"

namespace pavik::gpu {

struct PendingConversion {
  TextureFormat format;
  FetchConstant fetch{};
  // The guest data: its first byte, pitch and rows in blocks, and the
  // level's position inside a packed mip tail (in blocks).
  const uint8_t* source = nullptr;
  uint32_t sourcePitch = 0;
  uint32_t sourceRows = 0;
  uint32_t tailX = 0;
  uint32_t tailY = 0;
  uint32_t tailZ = 0;
  uint32_t widthBlocks = 0;
  uint32_t heightBlocks = 0;
  uint32_t depth = 1;
  uint8_t* destination = nullptr;
  uint32_t rowPitch = 0;
  uint32_t slicePitch = 0;
};

void ConvertTextureRows(const PendingConversion& conversion);

}  // namespace pavik::gpu
