#pragma once
// The decoders of the compressed data files (kinds 1 to 4, all of the LZ77
// family). The files come from the user's game data: every decoder is given
// the length of its input and the capacity of its output and stops at
// either end, whatever the stream's own sizes claim.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The compression kinds of the file table.
enum FileCompression : uint32_t {
  kFileStored = 0,
  kFileLzRing = 1,
  kFileLzFlags = 2,
  kFileZzWindow = 3,
  kFileZzHistory = 4,
};

void DecodeLzRing(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                  uint32_t capacity);
uint32_t DecodeLzFlags(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                       uint32_t capacity);
void DecodeZzWindow(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                    uint32_t capacity);
void DecodeZzHistory(GuestContext& c, uint32_t output, uint32_t input, uint32_t length,
                     uint32_t capacity);

}  // namespace orvane::module
