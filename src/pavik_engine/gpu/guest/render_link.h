#pragma once
// What the render thread offers the game's threads: fence completions, kicks
// and captured draws queued in order, the completed marker, and waiting for
// progress. The render thread installs its link when it starts and removes
// it when it stops; while none is installed, queued work is dropped and
// nothing is in progress, so waits end at once.

#include <cstdint>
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
  // Queues a captured draw. The capture lock is held, so draws arrive in
  // the order in which they were captured.
  virtual void QueueDraw(std::unique_ptr<DrawCapture> capture) = 0;
  // The marker of the last completed work.
  virtual uint64_t CompletedMarker() = 0;
  // Waits up to `milliseconds` for the render thread to complete
  // something; false when it has nothing left to do.
  virtual bool WaitForProgress(uint32_t milliseconds) = 0;
};

void SetRenderLink(RenderLink* link);
RenderLink* ActiveRenderLink();

// The one store of a guest fence word: aligned, atomic, release order.
void StoreGuestFence(uint32_t fence_word, uint32_t value);
// Its read, with acquire order.
uint32_t LoadGuestFence(uint32_t fence_word);

namespace render_thread {

void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t marker);
void QueueKickFlush();
uint64_t CompletedMarker();
bool WaitForProgress(uint32_t milliseconds);

}  // namespace render_thread

}  // namespace pavik::gpu
