#pragma once
// A draw as the game's thread hands it to the render thread: the draw
// description and the device state of the moment it was issued, as a whole
// copy of the device image or as a delta against the previous draw of the
// chain, with the user vertex and index bytes the draw reads.

#include <cstdint>
#include <vector>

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

enum class CaptureKind : uint8_t {
  kWhole = 0,       // a whole copy outside the chain (also clears and resolves)
  kChainStart = 1,  // a whole copy that starts the chain
  kDelta = 2,       // the chunks and constant groups that changed
};

struct DrawCapture {
  CaptureKind kind = CaptureKind::kWhole;
  DrawCall call;
  // The device image (12,888 bytes) or the delta record.
  std::vector<uint8_t> image;
  // With verification on, the whole image a chain capture stands for.
  std::vector<uint8_t> verify;
  std::vector<uint8_t> vertices;
  std::vector<uint8_t> indices;
};

}  // namespace pavik::gpu
