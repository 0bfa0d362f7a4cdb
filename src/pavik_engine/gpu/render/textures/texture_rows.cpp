/*
 * Builds host texel rows from guest memory, one block row at a time: the row is gathered into a
 * scratch buffer, endian-swapped there and then converted into the destination. Tiled sources are
 * gathered in short contiguous runs, linear ones with a single copy.
 */
#include "src/pavik_engine/gpu/render/textures/texture_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"

namespace pavik::gpu {

void ConvertTextureRows(const PendingConversion& p) {
  const uint32_t blockBytes = p.format.guestBytesPerBlock;  // a power of two
  // The trailing zero count is the logarithm only for a power of two: 8 bytes give 3.
  const uint32_t log2Bytes = uint32_t(std::countr_zero(blockBytes));
  const bool is3D = FetchDimension(p.fetch) == TextureDimension::k3D;
  const bool tiled = FetchTiled(p.fetch);
  // Tiled blocks lie in runs of 8 (1- and 2-byte blocks) or 16 bytes.
  const uint32_t run = is3D ? 1 : (blockBytes <= 2 ? 8 : 16 / blockBytes);
  std::vector<uint8_t> row(size_t{p.widthBlocks} * blockBytes);
  const size_t rowBytes = row.size();

  for (uint32_t slice = 0; slice < p.depth; ++slice) {
    for (uint32_t j = 0; j < p.heightBlocks; ++j) {
      const uint32_t y = p.tailY + j;
      const uint32_t z = p.tailZ + slice;
      if (tiled) {
        for (uint32_t x = 0; x < p.widthBlocks;) {
          const uint32_t X = x + p.tailX;
          const uint32_t offset = is3D ? TiledOffset3D(X, y, z, p.sourcePitch, p.sourceRows, log2Bytes)
                                       : TiledOffset2D(X, y, p.sourcePitch, log2Bytes);
          // Stops at the next run boundary, since a tail offset can start inside a run. With
          // 4-byte blocks (run 4) and tailX 1, the first copy takes 3 blocks and later ones up to
          // 4.
          const uint32_t count = std::min(p.widthBlocks - x, run - X % run);
          std::memcpy(row.data() + size_t{x} * blockBytes, p.source + offset, size_t{count} * blockBytes);
          x += count;
        }
      } else {
        const size_t first = size_t{p.sourcePitch} * (size_t{z} * p.sourceRows + y) + p.tailX;
        std::memcpy(row.data(), p.source + first * blockBytes, rowBytes);
      }
      // Swapping must come before conversion, because the converters read whole guest texels.
      CopyWithEndianSwap(FetchEndian(p.fetch), row.data(), row.data(), rowBytes);
      uint8_t* out = p.destination + size_t{p.slicePitch} * slice + size_t{p.rowPitch} * j;
      if (p.format.conversion == TexelConversion::kCopy) {
        std::memcpy(out, row.data(), size_t{p.widthBlocks} * p.format.hostBytesPerBlock);
      } else if (p.format.decodesBlocks) {
        // rowPitch covers a whole block row here; with 4x4 blocks and a pitch of 1024, texel rows
        // are 256 bytes apart.
        ConvertTexelBlocks(p.format.conversion, row.data(), out, p.widthBlocks, p.rowPitch / p.format.blockSize);
      } else {
        ConvertPacked16(p.format.conversion, row.data(), out, p.widthBlocks);
      }
    }
  }
}

}  // namespace pavik::gpu
