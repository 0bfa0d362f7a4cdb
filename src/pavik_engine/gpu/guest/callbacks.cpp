#include "src/pavik_engine/gpu/guest/callbacks.h"

#include <atomic>
#include <mutex>

#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(bool, drune_pavik_callbacks_fast, true, "Drune/Enhancements",
                   "Pavik's renderer: every draw, clear and resolve hook first runs the guest's "
                   "GPU callbacks the render thread has reached; with none waiting (nearly "
                   "always) it returns without taking the two locks it took to find that out. "
                   "Off: the locks every time",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

namespace {

// No hook of this game queues a guest callback, so the queue holds only its
// bookkeeping: the count of waiting callbacks stays 0 and the marker 0.
struct CallbackQueue {
  std::mutex mutex;
  std::atomic<uint64_t> pending{0};
  uint64_t marker = 0;
  // 0 until read, then +1 (on) or -1 (off).
  std::atomic<int32_t> fast{0};
};

CallbackQueue& Queue() {
  static CallbackQueue queue;
  return queue;
}

}  // namespace

bool CallbacksFastEnabled() {
  const bool on = drune_pavik_callbacks_fast();
  int32_t expected = 0;
  Queue().fast.compare_exchange_strong(expected, on ? 1 : -1, std::memory_order_relaxed);
  return Queue().fast.load(std::memory_order_relaxed) > 0;
}

void RunReadyCallbacks() {
  CallbackQueue& queue = Queue();
  int32_t fast = queue.fast.load(std::memory_order_relaxed);
  if (fast == 0) fast = CallbacksFastEnabled() ? 1 : -1;
  if (fast > 0 && queue.pending.load(std::memory_order_relaxed) == 0) return;
  // The slow path: what the render thread has completed, then the queue
  // under its lock, which finds nothing waiting.
  render_thread::CompletedMarker();
  std::lock_guard lock(queue.mutex);
}

uint64_t CurrentCallbackMarker() {
  CallbackQueue& queue = Queue();
  std::lock_guard lock(queue.mutex);
  return queue.marker;
}

}  // namespace pavik::gpu
