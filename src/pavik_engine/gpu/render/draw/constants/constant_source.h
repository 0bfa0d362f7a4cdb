#pragma once
// Where a draw's float constants are read from. An ordinary captured draw
// reads both stages' constants from its device image; a chained draw may
// have some 64-byte lines (four constants each) elsewhere, and carries for
// each stage the lines changed since that stage's last upload, so that an
// upload can be reused without comparing every line.

#include <cstdint>
#include <cstring>

#include "src/pavik_engine/gpu/render/draw/draw_call.h"

namespace pavik::gpu {

// What a chained draw tells the constant upload: `zero` holds the host
// address of the alternate base (0: every line is in the device image),
// `all_ones_a` and `all_ones_b` the vertex- and pixel-stage line masks (a
// set bit takes the line from the device image), `group_mask0` and
// `group_mask1` the two stages' dirty-line masks and `chain_token` the
// generation those masks belong to (0: none).
using ChainConstants = ConstantUploadHint;

// Line L (constants 4L to 4L + 3) is bit 63 - L of every line mask.
constexpr uint32_t kConstantLineCount = 64;
constexpr uint32_t kConstantLineBytes = 64;
constexpr uint64_t LineBit(uint32_t line) { return uint64_t{1} << (63 - line); }

enum class ShaderStage : uint8_t { kVertex = 0, kPixel = 1 };

struct ConstantSource {
  const uint8_t* primary = nullptr;    // the device image
  const uint8_t* alternate = nullptr;  // null for an ordinary draw
  uint64_t lineMask = ~uint64_t{0};    // set: the line comes from the primary base
  uint32_t constantsOffset = 0;        // the stage's 256 constants in a base
  uint64_t* dirtyLines = nullptr;      // lines changed since the last upload; may be null
  uint64_t generation = 0;             // of the dirty mask; 0 = none

  // The 64 guest-order bytes of line L.
  const uint8_t* Line(uint32_t line) const {
    const bool fromPrimary = alternate == nullptr || (lineMask & LineBit(line)) != 0;
    return (fromPrimary ? primary : alternate) + constantsOffset + line * kConstantLineBytes;
  }
  // The 16 guest-order bytes of constant c (below 256).
  const uint8_t* Constant(uint32_t c) const { return Line(c / 4) + (c % 4) * 16; }
};

// The source of one stage of a draw: the device image as primary base and,
// with a chain, the chain's alternate base, line mask, dirty mask and
// generation for that stage.
ConstantSource MakeConstantSource(const uint8_t* device, const ChainConstants* chain, ShaderStage stage);

}  // namespace pavik::gpu
