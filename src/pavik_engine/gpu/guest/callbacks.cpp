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
  std::atomic<int32_t>& fast = Queue().fast;
  if (fast.load(std::memory_order_relaxed) == 0) {
    int32_t expected = 0;
    fast.compare_exchange_strong(expected, drune_pavik_callbacks_fast() ? 1 : -1,
                                 std::memory_order_relaxed);
  }
  return fast.load(std::memory_order_relaxed) > 0;
}

void RunReadyCallbacks() {
  CallbackQueue& queue = Queue();
  if (CallbacksFastEnabled() && queue.pending.load(std::memory_order_relaxed) == 0) return;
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
