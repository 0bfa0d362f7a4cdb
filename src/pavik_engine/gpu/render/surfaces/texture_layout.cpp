/*
 * Computes where each mip level of a guest texture starts and how much memory it takes, from the
 * bit fields of its fetch constant. ShapeOf unpacks those fields; TextureLevelLayout then either
 * takes the base level directly or walks down the mip chain, adding up level sizes until it
 * reaches the wanted level or the packed tail. TextureLevelSizes builds on that walk to total the
 * base and mip data. Nothing is kept between calls.
 */
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"

#include <algorithm>
#include <bit>

namespace pavik::gpu {
namespace {

// Indexed by format number, so the index has to be checked against 64 first.
constexpr uint8_t kBitsPerTexel[64] = {
    1,  1,  8,  16, 16, 16, 32, 32, 8,  8,  16, 16, 16, 32, 32, 16, 32, 32, 4,  8,  8,  64,
    32, 32, 16, 32, 64, 16, 32, 64, 16, 32, 64, 32, 64, 128, 32, 64, 128, 8, 16, 16, 32, 8,
    8,  16, 16, 16, 32, 8,  32, 4,  8,  8,  32, 32, 32, 96, 4,  4,  4,  4,  32, 32};

// Divides instead of masking, so the alignment need not be a power of two, but it must not be
// zero.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }
uint64_t PageUp(uint64_t bytes) { return (bytes + 4095) & ~uint64_t{4095}; }
// Gives 0 for 0. Size fields hold size minus one, so this is the base-2 logarithm rounded up:
// width 256 stores 255 and gives 8, width 257 stores 256 and gives 9.
uint32_t BitLength(uint32_t value) { return 32 - uint32_t(std::countl_zero(value)); }
uint32_t Clz(uint32_t value) { return uint32_t(std::countl_zero(value)); }

// The size fields of a fetch constant and what the layout derives from them.
struct Shape {
  TextureDimension dimension;
  uint32_t border;  // 1 with a border, else 0
  uint32_t width, height, depth;  // with the border
  uint32_t log2Width, log2Height, log2Depth;
  uint32_t bitsPerTexel;
  BlockSize block;
  uint32_t pitchAlignment;  // in blocks
  bool packedMips;
  bool baseInTail;
  uint32_t layerMultiplier;
};

Shape ShapeOf(const FetchConstant& f) {
  Shape s{};
  s.dimension = FetchDimension(f);
  s.border = FetchBorder(f) ? 1 : 0;
  // A border adds one texel on both sides: field 255 means 256 texels without a border and 258
  // with one.
  const uint32_t borderSize = 1 + 2 * s.border;
  uint32_t widthField = 0, heightField = 0, depthField = 0;
  switch (s.dimension) {
    case TextureDimension::k1D:
      widthField = f[2] & 0xFFFFFF;
      break;
    case TextureDimension::k3D:
      widthField = f[2] & 0x7FF;
      heightField = (f[2] >> 11) & 0x7FF;
      depthField = (f[2] >> 22) & 0x3FF;
      break;
    default:
      widthField = f[2] & 0x1FFF;
      heightField = (f[2] >> 13) & 0x1FFF;
      break;
  }
  s.width = borderSize + widthField;
  s.height = borderSize + heightField;
  s.depth = s.dimension == TextureDimension::k3D ? borderSize + depthField : FetchLayers(f);
  s.log2Width = s.border + BitLength(widthField);
  s.log2Height = s.border + BitLength(heightField);
  s.log2Depth = s.dimension == TextureDimension::k3D ? s.border + BitLength(depthField) : 0;
  const uint32_t format = FetchFormat(f);
  s.bitsPerTexel = GuestFormatBitsPerTexel(format);
  s.block = GetGuestFormatBlockSize(format);
  const uint32_t blockBytes = s.bitsPerTexel * s.block.width * s.block.height / 8;
  // Linear rows are padded to 256 bytes but to no fewer than 32 blocks, so 4-byte blocks align to
  // 64. The test for 0 keeps 1-bit formats, whose byte count rounds down to 0, from dividing by
  // zero.
  s.pitchAlignment = FetchTiled(f) || blockBytes == 0 || blockBytes > 8 ? 32 : 256 / blockBytes;
  s.packedMips = FetchPackedMips(f);
  // One side of 16 texels or less is enough to put level 0 itself in the tail.
  s.baseInTail = s.packedMips && (s.log2Width <= 4 || s.log2Height <= 4);
  if (FetchStacked(f)) {
    // Layers take room in groups of four: 5 layers count as 8.
    s.layerMultiplier = (FetchLayers(f) + 3) & ~3u;
  } else if (s.dimension == TextureDimension::kCube) {
    s.layerMultiplier = FetchLayers(f);
  } else {
    s.layerMultiplier = 1;
  }
  return s;
}

// Bytes of one texel row, not of a block row. Multiplying before dividing keeps formats under 8
// bits per texel from rounding to 0.
uint64_t RowBytes(const Shape& s, uint64_t pitch) { return s.bitsPerTexel * pitch / 8; }

}  // namespace

BlockSize GetGuestFormatBlockSize(uint32_t format) {
  switch (format) {
    case 18: case 19: case 20: case 49: case 51: case 52: case 53: case 58: case 59: case 60: case 61:
      return {4, 4};
    case 11: case 12: case 40:
      return {2, 1};
    case 39: case 44:
      return {4, 1};
    default:
      return {1, 1};
  }
}

uint32_t GuestFormatBitsPerTexel(uint32_t format) { return format < 64 ? kBitsPerTexel[format] : 0; }

TextureLevel TextureLevelLayout(const FetchConstant& fetch, uint32_t level) {
  const Shape s = ShapeOf(fetch);
  const bool is1D = s.dimension == TextureDimension::k1D;
  const bool is3D = s.dimension == TextureDimension::k3D;
  const uint32_t rowAlignment = is1D ? s.block.height : s.block.height * 32;
  TextureLevel result;

  if (level == 0 && !s.baseInTail) {
    result.page = FetchBasePage(fetch);
    uint64_t rows = AlignUp(s.height, rowAlignment);
    uint64_t pitch = FetchPitchTexels(fetch);
    if (is1D) pitch = AlignUp(s.width, uint64_t{s.block.width} * s.pitchAlignment);
    // Only a linear 2D texture with no layers stacked, border or mips skips the padding to 32
    // block rows: with 1x1 blocks, 720 rows stay 720 here and become 736 otherwise.
    if (!FetchTiled(fetch) && s.dimension == TextureDimension::k2D && !FetchStacked(fetch) && !s.packedMips &&
        !s.border && FetchMaxMipLevel(fetch) == 0) {
      rows = AlignUp(s.height, s.block.height);
    }
    result.pitch = uint32_t(pitch);
    result.rows = uint32_t(rows);
    result.depth = is3D ? uint32_t(AlignUp(s.depth, 4)) : 1;
    result.size = uint32_t(PageUp(rows * RowBytes(s, pitch)));
    return result;
  }

  result.page = s.baseInTail ? FetchBasePage(fetch) : FetchMipPage(fetch);
  uint32_t lw = s.log2Width, lh = s.log2Height, ld = s.log2Depth;
  uint32_t walked = 1;
  // The loop halves before it measures, so starting at level 0 needs each logarithm raised by one
  // to cancel the first halving.
  if (s.baseInTail) {
    walked = 0;
    ++lw;
    ++lh;
    ++ld;
  }
  uint64_t offset = 0;
  for (;; ++walked) {
    lw = lw ? lw - 1 : 0;
    lh = lh ? lh - 1 : 0;
    ld = ld ? ld - 1 : 0;
    const uint64_t pitch = AlignUp(uint64_t{1} << lw, uint64_t{s.block.width} * s.pitchAlignment);
    const uint64_t rows = AlignUp(uint64_t{1} << lh, rowAlignment);
    const uint64_t depth = is3D ? AlignUp(uint64_t{1} << ld, 4) : 1;
    const uint64_t slice = RowBytes(s, pitch) * rows;
    const uint64_t levelSize = is3D ? PageUp(slice * depth) : PageUp(slice);
    result.pitch = uint32_t(pitch);
    result.rows = uint32_t(rows);
    result.depth = uint32_t(depth);
    result.size = uint32_t(PageUp(slice));
    if (s.packedMips && (lw <= 4 || lh <= 4)) {
      result.packed = true;
      // Counts levels from the first one in the tail, which is 0.
      const uint32_t k = level > walked ? level - walked : 0;
      const bool widthLarger = Clz((1u << lw) - 1) < Clz((1u << lh) - 1);
      uint32_t x = 0, y = 0;
      // The first three levels sit 16, 8 and 4 texels along the shorter axis, later ones along the
      // longer; equal sides count as height being longer. When the tail starts at 16x16, k = 3
      // lies at y = 16 >> 1 = 8 and k = 4 at y = 4.
      if (k <= 2) {
        (widthLarger ? y : x) = 16u >> k;
      } else {
        const uint32_t tailOffset = (1u << std::max(lw, lh)) >> (k - 2);
        (widthLarger ? x : y) = tailOffset;
        // Signed arithmetic lets ld - k fall below zero before the clamp to 1; unsigned
        // subtraction would wrap to a huge value.
        if (tailOffset <= 3) result.tailZ = uint32_t(std::max(int64_t{ld} - int64_t{k}, int64_t{1})) * 4;
      }
      result.tailX = x / s.block.width;
      result.tailY = y / s.block.height;
      break;
    }
    // Tested before adding, so the offset covers only the levels ahead of this one.
    if (walked >= level) break;
    offset += uint64_t{s.layerMultiplier} * levelSize;
  }
  result.offset = uint32_t(offset);
  return result;
}

TextureSizes TextureLevelSizes(const FetchConstant& fetch) {
  const Shape s = ShapeOf(fetch);
  const bool is3D = s.dimension == TextureDimension::k3D;
  const TextureLevel base = TextureLevelLayout(fetch, 0);
  const uint64_t slice0 = RowBytes(s, base.pitch) * base.rows;
  const uint64_t depth0 = is3D ? base.depth : 1;
  TextureSizes sizes;
  // Here every level lies in one tail at the base page, so mipSize stays 0.
  if (base.packed) {
    sizes.baseSize = uint32_t(PageUp(slice0 * depth0) * s.layerMultiplier);
    return sizes;
  }
  if (s.dimension == TextureDimension::kCube) {
    sizes.baseSize = uint32_t(PageUp(slice0) * FetchLayers(fetch));
  } else {
    sizes.baseSize = uint32_t(PageUp(slice0 * depth0) * (FetchStacked(fetch) ? FetchLayers(fetch) : 1));
  }
  const uint32_t maxLevel = FetchMaxMipLevel(fetch);
  if (maxLevel == 0) return sizes;
  TextureLevel last;
  for (uint32_t i = 1;; ++i) {
    last = TextureLevelLayout(fetch, i);
    // Further levels share the storage of the first packed one, so walking on would add no bytes.
    if (last.packed || i >= maxLevel) break;
  }
  const uint64_t depth = is3D ? last.depth : 1;
  sizes.mipSize = uint32_t(last.offset + PageUp(RowBytes(s, last.pitch) * last.rows * depth) * s.layerMultiplier);
  return sizes;
}

}  // namespace pavik::gpu
