/*
 * Holds the process-wide pointer to the render thread's link and forwards the game side's requests
 * through it. Each forwarder loads the pointer once and tests that copy, so removing the link in
 * between can't lead to a call through null. Guest fences don't need the link: they are read and
 * written directly in guest memory.
 */
#include "src/pavik_engine/gpu/guest/render_link.h"

#include <atomic>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

namespace {

std::atomic<RenderLink*> g_link{nullptr};

// The address must be 4-byte aligned, as std::atomic_ref requires of a 32-bit word.
std::atomic_ref<uint32_t> FenceWord(uint32_t fence_word) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(fence_word)));
}

}  // namespace

// Pairs with the acquire load below: a thread that sees the link also sees what was written before
// it was installed.
void SetRenderLink(RenderLink* link) { g_link.store(link, std::memory_order_release); }

RenderLink* ActiveRenderLink() { return g_link.load(std::memory_order_acquire); }

void StoreGuestFence(uint32_t fence_word, uint32_t value) {
  // Release order lets a thread that reads this value through LoadGuestFence also see the writes
  // made before the fence.
  FenceWord(fence_word).store(xrt::ByteSwap(value), std::memory_order_release);
}

uint32_t LoadGuestFence(uint32_t fence_word) {
  return xrt::ByteSwap(FenceWord(fence_word).load(std::memory_order_acquire));
}

namespace render_thread {

void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t marker) {
  if (RenderLink* link = ActiveRenderLink()) link->QueueFenceCompletion(fence_word, value, marker);
}

void QueueCapture(std::unique_ptr<DrawCapture> capture) {
  if (RenderLink* link = ActiveRenderLink()) link->QueueCapture(std::move(capture));
}

void QueueLocked(std::function<void()> task) {
  if (RenderLink* link = ActiveRenderLink()) {
    link->QueueTask(std::move(task), true);
  } else {
    // Without a link the task has finished on the caller's thread when this returns, and no lock
    // is taken here.
    task();
  }
}

void QueueUnlocked(std::function<void()> task) {
  if (RenderLink* link = ActiveRenderLink()) {
    link->QueueTask(std::move(task), false);
  } else {
    task();
  }
}

void QueueFrame(uint32_t front_buffer, uint64_t serial) {
  if (RenderLink* link = ActiveRenderLink()) link->QueueFrame(front_buffer, serial);
}

uint64_t CompletedMarker() {
  RenderLink* link = ActiveRenderLink();
  return link ? link->CompletedMarker() : 0;
}

bool WaitForProgress(uint32_t milliseconds) {
  RenderLink* link = ActiveRenderLink();
  return link && link->WaitForProgress(milliseconds);
}

}  // namespace render_thread

}  // namespace pavik::gpu

namespace drune::pavik_gpu::checks {

void QueueKickFlush() {
  if (pavik::gpu::RenderLink* link = pavik::gpu::ActiveRenderLink()) link->QueueKickFlush();
}

}  // namespace drune::pavik_gpu::checks
