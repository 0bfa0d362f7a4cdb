#pragma once
// The game side of draw capture. With snapshot deltas on, the draws of one
// device form a chain: the first carries a whole copy of the device image,
// every later one only the 64-byte chunks that differ from the previous
// draw of the chain (compared against a shadow of what the render thread
// will have rebuilt) and the float-constant groups that the game marked
// dirty. A capture consumes the device's five dirty masks, as the guest
// library's own flush would. The shadow holds the sent constant groups too,
// so it is the whole image the last chain capture stands for.
//
// Delta record: four host-order u64 words (chunk mask of chunks 0-63,
// chunk mask of chunks 64-73, group mask of constant area 0, group mask of
// area 1; group g is bit 63 - g), then the chunks in increasing number, then
// the groups of area 0 and of area 1, 64 bytes each (chunk 73 is 24).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu {

inline constexpr uint32_t kChunkCount = 74;
inline constexpr uint32_t kDeltaHeaderSize = 32;
inline constexpr uint32_t kMaxDeltaSize = kDeltaHeaderSize + 4696 + 2 * kConstantAreaSize;

// Where chunk c lies in the device image and how long it is.
constexpr uint32_t ChunkOffset(uint32_t chunk) { return chunk * 64 + (chunk >= 30 ? 8192 : 0); }
constexpr uint32_t ChunkSize(uint32_t chunk) { return chunk == 73 ? 24 : 64; }

struct CaptureOptions {
  bool narrow = true;   // leave out the chunks the draw path never reads
  bool verify = false;  // keep a whole copy with every chain capture
};

class CaptureChain {
 public:
  explicit CaptureChain(CaptureOptions options) : options_(options) {}

  const CaptureOptions& options() const { return options_; }
  // Guards the chain from a capture until it is queued.
  std::mutex& lock() { return mutex_; }

  // The chain capture of a draw; the lock must be held. Null for device 0.
  std::unique_ptr<DrawCapture> CaptureDelta(uint32_t device, const DrawCall& call);
  // A whole capture outside the chain. Null for device 0.
  std::unique_ptr<DrawCapture> CaptureWhole(uint32_t device, const DrawCall& call);
  // Ends the chain: the next chain capture is a whole copy.
  void Reset();
  // The same with the lock held.
  void Restart() { base_ = nullptr; }
  void CountBeginVerticesWhole();
  // A pending chain capture whose base another capture had moved, drawn
  // from a whole copy instead.
  void CountMovedBase();

  // The serial of the last chain capture and whether a second device has
  // drawn (the lock must be held).
  uint64_t serial() const { return serial_; }
  bool second_device() const { return second_device_; }
  // The device image as the render side rebuilds it once every chain
  // capture made so far has run (the lock must be held).
  const uint8_t* shadow() const { return shadow_; }

  // The statistics since the previous call, as one line; empty when no
  // draw was captured.
  std::string StatsText();

 private:
  CaptureOptions options_;
  std::mutex mutex_;
  const uint8_t* base_ = nullptr;
  uint8_t shadow_[kDeviceImageSize] = {};
  uint64_t carried_[2] = {};
  uint64_t serial_ = 0;
  bool second_device_ = false;
  struct {
    uint64_t wholes = 0;
    uint64_t deltas = 0;
    uint64_t bytes = 0;
    uint64_t chunks = 0;
    uint64_t groups = 0;
    uint64_t begin_vertices_wholes = 0;
    uint64_t moved_bases = 0;
  } stats_;
};

// The process's chain, with the options of the snapshot settings.
CaptureChain& DeviceCaptureChain();
bool SnapshotDeltasEnabled();
bool SnapshotDeltaConstantsEnabled();
void ResetDeferredChain();

}  // namespace pavik::gpu
