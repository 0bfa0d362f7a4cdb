#pragma once
// Xenos texture formats as the host stores them: the host format of each
// guest format, and the routines that turn guest texel rows (after the
// endian swap) into host texel rows.

#include <cstddef>
#include <cstdint>

#include "rhi/rhi.h"

namespace pavik::gpu {

// How a guest texel row becomes a host row.
enum class TexelConversion : uint8_t {
  kNone = 0,        // unsupported format
  kCopy = 1,        // bytes as they are
  k565 = 2,         // 5:6:5 to 8:8:8:8
  k1555 = 3,        // 5:5:5 colour with 1-bit alpha to 8:8:8:8
  k4444 = 4,        // 4:4:4:4 to 8:8:8:8
  k2_10_10_10 = 5,  // packed 32-bit words to 16:16:16:16
  k11_11_10 = 6,    // bits 0-10, 11-21, 22-31 to 16:16:16:16
  k10_11_11 = 7,    // bits 0-9, 10-20, 21-31 to 16:16:16:16
  kDepth24 = 8,     // the 24-bit depth of 24:8 to a 32-bit float
  kCtx1 = 9,        // 8-byte 4x4 two-channel blocks to 8:8 texels
};

struct TextureFormat {
  rhi::RenderFormat hostFormat = rhi::RenderFormat::UNKNOWN;
  TexelConversion conversion = TexelConversion::kNone;
  uint8_t blockSize = 1;          // texels per block side
  uint8_t guestBytesPerBlock = 0;
  uint8_t hostBytesPerBlock = 0;
  bool decodesBlocks = false;     // the CPU decodes blocks (upload rows 256 x block size aligned)
  bool copiedAsBlocks = false;    // block-compressed on the host as on the guest
};

// The host form of Xenos texture format `format` (0 to 63); a signed texture
// takes the signed twin where the host has one. An unsupported format has
// host format UNKNOWN.
TextureFormat TextureFormatInfo(uint32_t format, bool isSigned);

// Copies `length` bytes with endian mode 0 (none), 1 (8-in-16), 2 (8-in-32)
// or 3 (16-in-32); only whole units are written (bytes past the last whole
// unit are left as they are in the destination). Source and destination may
// be the same.
void CopyWithEndianSwap(uint32_t endianMode, const void* source, void* destination, size_t length);

// Expands `count` packed texels of conversion kinds 2 to 8.
void ConvertPacked16(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t count);

// Decodes `blockCount` CTX1 blocks of one block row into 8:8 texels: each
// block gives 4 rows of 4 texels, row r at destination + r * rowPitch.
void ConvertTexelBlocks(TexelConversion kind, const uint8_t* source, uint8_t* destination, uint32_t blockCount,
                        uint32_t rowPitch);

}  // namespace pavik::gpu
