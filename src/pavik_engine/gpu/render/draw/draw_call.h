#pragma once
// What the draw path is handed for one captured operation: the draw
// description the draw hooks build, the clear rectangle, and the hints that
// say which parts of the device image may have changed since the previous
// draw.

#include <cstdint>

namespace pavik::gpu {

// The 64-byte draw description the draw hooks build and the draw path reads.
struct DrawCall {
  uint32_t primitive_type = 0;
  uint8_t flag = 0;
  uint8_t unused_5[3] = {};
  uint32_t first_word = 0;
  uint32_t count_word = 0;  // the vertex count
  uint64_t wide_word = 0;
  uint8_t wide_flag = 0;
  uint8_t unused_25[7] = {};
  const void* user_vertex_data = nullptr;
  uint32_t vertex_stride = 0;
  uint32_t vertex_count = 0;
  const void* user_index_data = nullptr;
  uint8_t final_flag = 0;
  uint8_t unused_57[7] = {};
};
static_assert(sizeof(DrawCall) == 64);

// A clear rectangle in host byte order, right and bottom exclusive.
struct ClearRect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

// Which 64-byte chunks of the device image may have changed since the
// previous draw; serial 0 and zero masks say nothing, all-ones masks that
// everything may have.
struct DrawChangeHint {
  uint64_t serial = 0;
  uint64_t chunks_low = 0;   // chunks 0-63
  uint64_t chunks_high = 0;  // chunks 64-127
};

// What the constant upload compares: the render side's group masks of the
// two float-constant areas (group g of an area is bit 63 - g; the upload
// clears a mask once it has compared the groups it names) and the chain's
// token.
struct ConstantUploadHint {
  uint64_t zero = 0;
  uint64_t all_ones_a = ~uint64_t{0};
  uint64_t all_ones_b = ~uint64_t{0};
  uint64_t* group_mask0 = nullptr;
  uint64_t* group_mask1 = nullptr;
  uint64_t chain_token = 0;
};

}  // namespace pavik::gpu
