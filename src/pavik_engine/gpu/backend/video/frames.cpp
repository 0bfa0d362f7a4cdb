// Frame command lists: a frame is recorded into its slot's list, submitted
// at its end with the swap chain's semaphores and waited for when its slot
// is used again, two frames later.

#include <atomic>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"
#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"
#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"
#include "xrt/video/latency.h"

namespace pavik::gpu {

namespace {

// The latency-tracking id of the frame last submitted in each slot (0 for
// none), whether it has been reported as done, and the id the next submit
// takes.
std::array<uint64_t, kFrameSlotCount> g_slotLatencyIds{};
std::array<uint8_t, kFrameSlotCount> g_gpuDoneNoted{1, 1};
std::atomic<uint64_t> g_nextLatencyId{0};

void FlushConversions(Video& video) {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->FlushPendingConversions(video);
}

void CopyReadbacks(uint32_t slot) {
  if (DrawPathLink* link = ActiveDrawPathLink()) link->CopyMemExportReadbacks(slot);
}

// Destroys the objects of a release list in the order they were handed over.
template <typename Object>
void DestroyInOrder(std::vector<std::unique_ptr<Object>>& objects) {
  for (std::unique_ptr<Object>& object : objects) object.reset();
  objects.clear();
}

}  // namespace

void SetNextFrameLatencyId(uint64_t id) { g_nextLatencyId.store(id, std::memory_order_relaxed); }

namespace detail {

uint64_t TimestampPairsNanoseconds(const uint64_t* results, uint32_t pairs) {
  uint64_t nanoseconds = 0;
  for (uint32_t pair = 0; pair < pairs; ++pair) {
    const uint64_t begin = results[2 * pair];
    const uint64_t end = results[2 * pair + 1];
    if (end >= begin) nanoseconds += end - begin;
  }
  return nanoseconds;
}

}  // namespace detail

void Video::BeginTimestampsLocked() {
  rhi::RenderQueryPool* pool = timestampPools[frameIndex].get();
  uint32_t& pairs = timestampPairs[frameIndex];
  if (pool == nullptr || pairs >= kTimestampPairLimit) return;
  if (pairs == 0) currentList->resetQueryPool(pool, 0, kTimestampQueryCount);
  currentList->writeTimestamp(pool, 2 * pairs);
  timestampOpen = true;
}

void Video::CloseTimestampPairLocked() {
  rhi::RenderQueryPool* pool = timestampPools[frameIndex].get();
  if (pool == nullptr || !timestampOpen) return;
  currentList->writeTimestamp(pool, 2 * timestampPairs[frameIndex] + 1);
  ++timestampPairs[frameIndex];
  timestampOpen = false;
}

void Video::BeginFrameListLocked() {
  currentList = commandLists[frameIndex].get();
  currentList->begin();
  ++commandListSerial;
  gpu_profile::BeginFrame();
  timestampOpen = false;
  BeginTimestampsLocked();
}

bool Video::EnsureCommandListLocked() {
  if (frameOpen) return true;
  if (!ready || stopping.load(std::memory_order_relaxed)) return false;
  BeginFrameListLocked();
  frameOpen = true;
  if (!nullTexturesFilled) FillNullTexturesLocked();
  return true;
}

void Video::SubmitFrameLocked() {
  if (!frameOpen) return;
  FlushConversions(*this);
  gpu_profile::EndFrame(false);
  CloseTimestampPairLocked();
  const uint32_t slot = frameIndex;
  rhi::RenderCommandList* list = commandLists[slot].get();
  list->end();
  {
    orvane::pavik_timing::PhaseTimer timer(orvane::pavik_timing::kSubmitPhase);
    queue->executeCommandLists(&list, 1, nullptr, 0, nullptr, 0, fences[slot].get());
  }
  {
    render_thread::ScopedRenderWait wait;
    queue->waitForCommandFence(fences[slot].get());
  }
  inFlight[slot] = 0;
  BeginFrameListLocked();
}

void Video::EndFrameLocked(rhi::RenderCommandSemaphore* waitSemaphore,
                           rhi::RenderCommandSemaphore* signalSemaphore) {
  const uint32_t slot = frameIndex;
  if (frameOpen) {
    FlushConversions(*this);
    gpu_profile::EndFrame(true);
    CloseTimestampPairLocked();
    rhi::RenderQueryPool* pool = timestampPools[slot].get();
    if (pool != nullptr && CachedBackend() == Backend::Vulkan) {
      // Every query holds a value before the pool's results are read.
      for (uint32_t query = 2 * timestampPairs[slot]; query < kTimestampQueryCount; ++query) {
        currentList->writeTimestamp(pool, query);
      }
    }
    rhi::RenderCommandList* list = commandLists[slot].get();
    list->end();
    frameOpen = false;
    currentList = nullptr;
    {
      orvane::pavik_timing::PhaseTimer timer(orvane::pavik_timing::kSubmitPhase);
      queue->executeCommandLists(&list, 1, &waitSemaphore, waitSemaphore != nullptr ? 1 : 0, &signalSemaphore,
                                 signalSemaphore != nullptr ? 1 : 0, fences[slot].get());
    }
    inFlight[slot] = 1;
    g_slotLatencyIds[slot] = g_nextLatencyId.load(std::memory_order_relaxed);
    g_gpuDoneNoted[slot] = g_slotLatencyIds[slot] == 0 ? 1 : 0;
  }
  g_nextLatencyId.store(0, std::memory_order_relaxed);
  frameIndex = 1 - slot;
  RetireFrameLocked(frameIndex);
  CopyReadbacks(frameIndex);
  timestampPairs[frameIndex] = 0;
  FreeFrameSlotLocked(frameIndex);
}

// A retire waits and collects; it frees nothing. The draw path's account
// of the retire has it free the slot's deferred releases too (the stream
// cache's among them), also when the draw path retires the other slot
// mid-frame for its readbacks; the frames' own account leaves the freeing
// to FreeFrameSlotLocked, which runs when the slot is next used, and holds:
// the slot's releases then go at the frame's end either way.
void Video::RetireFrameLocked(uint32_t slot) {
  if (slot >= kFrameSlotCount || inFlight[slot] == 0) return;
  {
    render_thread::ScopedRenderWait wait;
    queue->waitForCommandFence(fences[slot].get());
  }
  if (g_gpuDoneNoted[slot] == 0) {
    g_gpuDoneNoted[slot] = 1;
    xrt::latency::NoteGpuDone(g_slotLatencyIds[slot]);
  }
  inFlight[slot] = 0;
  const uint32_t pairs = timestampPairs[slot];
  timestampPairs[slot] = 0;
  rhi::RenderQueryPool* pool = timestampPools[slot].get();
  if (pool != nullptr && pairs > 0) {
    pool->queryResults(kTimestampQueryCount);
    const uint64_t nanoseconds = detail::TimestampPairsNanoseconds(pool->getResults(), pairs);
    drune::pavik_gpu::NoteGpuFrameTime(double(nanoseconds) / 1000000.0);
  }
  gpu_profile::Report(slot);
}

void Video::RetireAllFramesLocked() {
  const uint32_t other = 1 - frameIndex;
  if (inFlight[other] != 0) {
    RetireFrameLocked(other);
    CopyReadbacks(other);
    FreeFrameSlotLocked(other);
  }
  if (inFlight[frameIndex] != 0) {
    RetireFrameLocked(frameIndex);
    CopyReadbacks(frameIndex);
  }
}

void Video::FreeFrameSlotLocked(uint32_t slot) {
  if (slot >= kFrameSlotCount) return;
  DestroyInOrder(releaseFramebuffers[slot]);
  DestroyInOrder(releaseTextureViews[slot]);
  DestroyInOrder(releaseTextures[slot]);
  DestroyInOrder(releaseBuffers[slot]);
  DestroyInOrder(releaseDescriptorSets[slot]);
  if (DrawPathLink* link = ActiveDrawPathLink()) link->ReleaseStreamCacheFrame(slot);
  drawPath.cursors[slot].fill(0);
  GiveBackTextureSlotsLocked(slot);
  uploadRings[slot].TrimIdleChunks();
}

}  // namespace pavik::gpu
