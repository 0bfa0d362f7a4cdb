/*
 * Issues numbered fences to the render thread and lets the guest poll or wait for them, comparing
 * each number with the progress word in guest memory that the device record points to. It also
 * supplies a small guest ring, rewound after each inserted fence, and a shared scratch block.
 * EnsureRingAndScratch must have succeeded before the ring can be rewound or scratch memory handed
 * out; until then those calls leave the record alone or return 0.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <mutex>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/callbacks.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"

namespace pavik::gpu {

namespace {

// The mutex keeps two callers from allocating the same block twice. The addresses are atomic
// because readers take no lock; 0 means not allocated yet.
struct DeviceBlocks {
  std::mutex mutex;
  std::atomic<uint32_t> ring{0};
  std::atomic<uint32_t> scratch{0};
};

DeviceBlocks& Blocks() {
  static DeviceBlocks blocks;
  return blocks;
}

std::atomic<uint32_t> g_last_inserted_fence{0};
std::atomic<uint32_t> g_scratch_counter{0};

// Fence `a` is reached once the GPU fence is at least as far from the next
// fence as `a` is, so the comparison survives wrap-around.
bool Reached(uint32_t next, uint32_t gpu, uint32_t a) { return next - a >= next - gpu; }

uint32_t GpuFence(const GuestDeviceState& d) {
  return d.fence_word_address != 0 ? LoadGuestFence(d.fence_word_address) : 0;
}

// Returns the ring write pointer after the rewind, not the fence number, or 0 for a null device.
uint32_t InsertFence(GuestDeviceRef device, bool run_callbacks) {
  if (!device) return 0;
  if (run_callbacks) RunReadyCallbacks();
  // Work captured before the fence is queued before it.
  PrepareGuestDeviceCapture(device.address);
  QueueKickAndFence(device);
  RewindRing(device.address);
  return device->ring_write;
}

}  // namespace

// Needs a non-null device, since the record is used unchecked. With next_fence at 6 it issues 6
// and leaves 8, so next_fence is a number not queued yet.
void QueueKickAndFence(GuestDeviceRef device) {
  drune::pavik_gpu::checks::QueueKickFlush();
  GuestDeviceState& d = *device.host;
  const uint32_t fence = d.next_fence;
  d.next_fence = fence + 2;
  g_last_inserted_fence.store(fence, std::memory_order_relaxed);
  render_thread::QueueFenceCompletion(d.fence_word_address, fence, CurrentCallbackMarker());
}

// A block that was obtained is kept when the other fails, so a later call retries just the missing
// one.
bool EnsureRingAndScratch() {
  DeviceBlocks& blocks = Blocks();
  std::lock_guard lock(blocks.mutex);
  if (blocks.ring == 0) blocks.ring = records::AllocPhysicalBlock(kDummyRingSize);
  if (blocks.scratch == 0) blocks.scratch = records::AllocPhysicalBlock(kScratchBlockSize);
  return blocks.ring != 0 && blocks.scratch != 0;
}

uint32_t DummyRing() { return Blocks().ring.load(std::memory_order_relaxed); }
uint32_t ScratchBlock() { return Blocks().scratch.load(std::memory_order_relaxed); }

void RewindRing(uint32_t device) {
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  const uint32_t ring = DummyRing();
  if (!d || ring == 0) return;
  d->ring_write = ring;
  d->ring_end = ring + kDummyRingSize;
  d->ring_threshold = ring + 0x3C0000;
}

uint32_t D3DDevice_InsertFenceInternal(uint32_t device) {
  return InsertFence(GuestDeviceRef::FromGuest(device), true);
}

void D3DDevice_FlushRingInternal(uint32_t device) {
  InsertFence(GuestDeviceRef::FromGuest(device), false);
}

uint32_t D3DDevice_BlockOnFenceInternal(uint32_t device, uint32_t fence) {
  drune::pavik_gpu::CountFenceQuery();
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (!d || d->fence_word_address == 0) return 0;
  if (Reached(d->next_fence, GpuFence(*d.host), fence) || (d->device_flags & 0x02)) return 0;
  // The signed difference survives wrap-around: last 0xFFFFFFFE and fence 0 give 2, so the fence
  // is still to be inserted. Waiting without inserting it would wait for a number nobody has
  // queued.
  const int32_t ahead = static_cast<int32_t>(fence - g_last_inserted_fence.load());
  if (ahead > 0) {
    if (d->fence_hold != 0) return 0;
    InsertFence(d, true);
  }
  const uint64_t start = orvane::pavik_vblank::MonotonicNanoseconds();
  for (;;) {
    RunReadyCallbacks();
    // Checked again on each pass, because the callbacks just run may have changed the record.
    if (d->fence_word_address == 0) break;
    if (Reached(d->next_fence, GpuFence(*d.host), fence)) break;
    // Never longer than 2 ms at a time, so ready callbacks are not starved.
    if (!render_thread::WaitForProgress(2)) break;
  }
  drune::pavik_gpu::NoteGameFrameTime(double(orvane::pavik_vblank::MonotonicNanoseconds() - start) / 1e6);
  return 0;
}

uint32_t DeviceIsFencePending(uint32_t device, uint32_t fence) {
  drune::pavik_gpu::CountFenceQuery();
  RunReadyCallbacks();
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (fence == 0 || !d) return 0;
  // A caller polling for the next number would see it pending until something else inserted it, so
  // the poll inserts it itself.
  if (fence == d->next_fence) InsertFence(d, true);
  if (d->fence_word_address == 0) return 0;
  return Reached(d->next_fence, GpuFence(*d.host), fence) ? 0 : 1;
}

uint32_t D3DDevice_ReserveRingSpace(uint32_t device, uint32_t dword_count) {
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (!d) return 0;
  // In 64 bits, so that a huge count cannot wrap past the ring's end.
  const uint64_t wanted_end = uint64_t{d->ring_write} + uint64_t{dword_count} * 4;
  // An exact fit does not rewind. The write pointer is returned without being advanced past the
  // reserved words.
  if (d->ring_end < wanted_end && DummyRing() != 0) RewindRing(device);
  return d->ring_write;
}

uint32_t AllocScratchBytes(uint32_t bytes, uint32_t alignment) {
  const uint32_t block = ScratchBlock();
  if (bytes > kScratchMaxRequest || block == 0) return 0;
  if (alignment < 4 || !std::has_single_bit(alignment)) alignment = 4;
  // Adding the alignment leaves room for rounding up. From counter 10, 100 bytes aligned to 16
  // start at offset 16 and end at 116, while the next request starts from 126. Offsets wrap at
  // kScratchMaxRequest, so old space is reused without being freed.
  const uint32_t old = g_scratch_counter.fetch_add(bytes + alignment, std::memory_order_relaxed);
  return block + (((old % kScratchMaxRequest) + alignment - 1) & ~(alignment - 1));
}

uint32_t LastInsertedFence() { return g_last_inserted_fence.load(std::memory_order_relaxed); }

}  // namespace pavik::gpu
