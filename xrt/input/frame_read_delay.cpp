/*
 * Holds one process-wide delay function and the swap count of the latest read; a read that finds a
 * new count asks the function and sleeps. The mutex is released before the sleep.
 */
#include "xrt/input/frame_read_delay.h"

#include <chrono>
#include <mutex>

#include "xrt/base/thread.h"
#include "xrt/video/latency.h"

namespace xrt::input {
namespace {

struct FrameReadDelay {
  std::mutex mutex;
  FrameReadDelayFunction function;
  uint64_t last_read_swap = 0;  // swap count at the latest read
};

FrameReadDelay& State() {
  static FrameReadDelay state;
  return state;
}

}  // namespace

void SetFrameReadDelayFunction(FrameReadDelayFunction function) {
  FrameReadDelay& state = State();
  std::lock_guard lock(state.mutex);
  state.function = std::move(function);
}

void DelayFirstReadOfFrame() {
  FrameReadDelay& state = State();
  uint32_t delay_us = 0;
  {
    std::lock_guard lock(state.mutex);
    const uint64_t swap = latency::SwapCount();
    if (swap == state.last_read_swap) return;
    // Recorded even without a function, so one installed in mid-frame waits for the next swap.
    state.last_read_swap = swap;
    // Runs under the lock, so the function must not install another or read a controller.
    if (state.function) delay_us = state.function();
  }
  if (delay_us > 0) thread::Sleep(std::chrono::microseconds(delay_us));
}

}  // namespace xrt::input
