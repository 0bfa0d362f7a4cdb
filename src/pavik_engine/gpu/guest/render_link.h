#pragma once
// What the render thread offers the game's threads: fence completions,
// kicks, captured draws, clears and resolves, tasks and frames queued in
// order, the completed marker, and waiting for progress. The render thread
// installs its link when it starts and removes it when it stops. While none
// is installed the renderer is not ready: captures and fences are dropped,
// tasks run at once (nothing queued can still need what they release),
// and nothing is in progress, so waits end at once.

#include <cstdint>
#include <functional>
#include <memory>

namespace pavik::gpu {

struct DrawCapture;

class RenderLink {
 public:
  virtual ~RenderLink() = default;
  // Once everything queued before has run, stores `value` big-endian into
  // the guest fence word at `fence_word` (StoreGuestFence).
  virtual void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t marker) = 0;
  // Queues the kick that submits the work recorded so far.
  virtual void QueueKickFlush() = 0;
  // Queues a captured draw, clear or resolve; the render thread runs it by
  // its operation and hands the record back for reuse. Chain captures are queued under the capture
  // lock, so they arrive in the order in which they were captured.
  virtual void QueueCapture(std::unique_ptr<DrawCapture> capture) = 0;
  // Runs `task` on the render thread after everything queued before, under
  // the Video's device mutex when `locked`.
  virtual void QueueTask(std::function<void()> task, bool locked) = 0;
  // Queues the frame closure of a swap; blocks while the render thread has
  // too many frames outstanding.
  virtual void QueueFrame(uint32_t front_buffer, uint64_t serial) = 0;
  // The marker of the last completed work.
  virtual uint64_t CompletedMarker() = 0;
  // Waits up to `milliseconds` for the render thread to complete
  // something; false when it has nothing left to do.
  virtual bool WaitForProgress(uint32_t milliseconds) = 0;
  // Whether draws, clears and resolves are handed over: the renderer's
  // Video is ready and not stopping.
  virtual bool TakesWork() { return true; }
};

void SetRenderLink(RenderLink* link);
RenderLink* ActiveRenderLink();
// The renderer takes draws, clears and resolves: its render thread runs and
// its Video is ready and not stopping.
inline bool RendererReady() {
  RenderLink* link = ActiveRenderLink();
  return link != nullptr && link->TakesWork();
}

// The one store of a guest fence word: aligned, atomic, release order.
void StoreGuestFence(uint32_t fence_word, uint32_t value);
// Its read, with acquire order.
uint32_t LoadGuestFence(uint32_t fence_word);

namespace render_thread {

void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t marker);
void QueueCapture(std::unique_ptr<DrawCapture> capture);
void QueueLocked(std::function<void()> task);
void QueueUnlocked(std::function<void()> task);
void QueueFrame(uint32_t front_buffer, uint64_t serial);
uint64_t CompletedMarker();
bool WaitForProgress(uint32_t milliseconds);

}  // namespace render_thread

}  // namespace pavik::gpu

namespace drune::pavik_gpu::checks {

// The mid-frame kick of the game's fences and swaps: queues to the render
// thread the conversion of the frame's pending exported streams and texture
// conversions, then the kick of the work recorded so far.
void QueueKickFlush();

}  // namespace drune::pavik_gpu::checks
