#pragma once
// A draw, clear or resolve as the game's thread hands it to the render
// thread: the device state of the moment it was issued, as a whole copy of
// the device image or (draws only) as a delta against the previous draw of
// the chain, with what the operation needs besides: the draw description and
// its user vertex and index bytes, or the clear and resolve arguments.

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

// A clear rectangle in host byte order, right and bottom exclusive.
struct ClearRect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
};

enum class CaptureOperation : uint8_t { kDraw, kClear, kResolve };

enum class CaptureKind : uint8_t {
  kWhole = 0,       // a whole copy outside the chain (also clears and resolves)
  kChainStart = 1,  // a whole copy that starts the chain
  kDelta = 2,       // the chunks and constant groups that changed
};

struct DrawCapture {
  CaptureOperation operation = CaptureOperation::kDraw;
  CaptureKind kind = CaptureKind::kWhole;
  // The chain's capture serial when a pending Begin*Vertices draw was
  // captured.
  uint64_t serial = 0;
  // Draws: user-data pointers null here; the render thread points them at
  // `vertices` and `indices`.
  DrawCall call;
  // The device image (12,888 bytes) or the delta record.
  std::vector<uint8_t> image;
  // With verification on, the whole image a chain capture stands for.
  std::vector<uint8_t> verify;
  std::vector<uint8_t> vertices;
  std::vector<uint8_t> indices;

  // Clears and resolves, as the hooks pass them.
  uint32_t flags = 0;
  bool has_rect = false;
  bool has_colour = false;
  bool has_fetch_constant = false;
  ClearRect rect;
  float colour[4] = {};
  float depth = 0;
  uint32_t stencil = 0;
  uint32_t dest_texture = 0;
  uint32_t level = 0;
  uint32_t slice = 0;
  int32_t x = 0;
  int32_t y = 0;
  // The destination texture's fetch constant as it lies in guest memory.
  uint8_t fetch_constant[24] = {};
};

}  // namespace pavik::gpu
