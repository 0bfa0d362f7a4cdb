/*
 * Packs a readable texture description into the words of a fetch constant, the form the texture
 * layout code takes as input.
 */
#pragma once
// Fetch constants of made-up textures for the texture tests.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu::testing_support {

struct TextureShape {
  uint32_t format = 6;
  uint32_t width = 1;
  uint32_t height = 1;
  uint32_t depth = 1;  // volume depth, or array layers
  TextureDimension dimension = TextureDimension::k2D;
  bool tiled = false;
  uint32_t pitchTexels = 32;  // a multiple of 32
  uint32_t endian = 0;
  bool stacked = false;
  bool packedMips = false;
  uint32_t maxMip = 0;
  uint32_t basePage = 0x100;
  uint32_t mipPage = 0x200;
};

// Values are shifted in without masking, so each has to fit its field. Sizes are stored minus one,
// which makes 1 the smallest usable width, height or depth. The pitch is stored in units of 32
// texels, so 1280 becomes 40.
inline FetchConstant MakeFetch(const TextureShape& s) {
  FetchConstant f{};
  f[0] = 2 | ((s.pitchTexels / 32) << 22) | (s.tiled ? 0x80000000u : 0u);
  f[1] = s.format | (s.endian << 6) | (s.stacked ? 0x400u : 0u) | (s.basePage << 12);
  if (s.dimension == TextureDimension::k3D) {
    f[2] = (s.width - 1) | ((s.height - 1) << 11) | ((s.depth - 1) << 22);
  } else if (s.dimension == TextureDimension::k1D) {
    f[2] = s.width - 1;
  } else {
    f[2] = (s.width - 1) | ((s.height - 1) << 13) | ((s.depth - 1) << 26);
  }
  f[4] = s.maxMip << 6;
  f[5] = (uint32_t(s.dimension) << 9) | (s.packedMips ? 0x800u : 0u) | (s.mipPage << 12);
  return f;
}

}  // namespace pavik::gpu::testing_support
