#pragma once
// A draw, clear or resolve as the game's thread hands it to the render
// thread: the device state of the moment it was issued, as a whole copy of
// the device image or (draws only) as a delta against the previous draw of
// the chain, with what the operation needs besides: the draw description and
// its user vertex and index bytes, or the clear and resolve arguments.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/draw_call.h"

namespace pavik::gpu {

// Bytes that a resize leaves as they are: a delta's array is sized for the
// largest delta, and only the delta's own length is ever written or read.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using CaptureBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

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
  CaptureBytes image;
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
