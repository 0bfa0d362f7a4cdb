/*
 * Keeps the swap count behind one mutex; waiters test the count itself, so a swap made before the
 * wait begins is not missed.
 */
#include "xrt/video/swap_counter.h"

#include <condition_variable>
#include <mutex>

namespace xrt::video {
namespace {

struct SwapCounter {
  std::mutex mutex;
  std::condition_variable swapped;
  uint64_t count = 0;
};

SwapCounter& Counter() {
  static SwapCounter counter;
  return counter;
}

}  // namespace

uint64_t CountSwap() {
  SwapCounter& counter = Counter();
  uint64_t count;
  {
    std::lock_guard lock(counter.mutex);
    count = ++counter.count;
  }
  counter.swapped.notify_all();
  return count;
}

uint64_t SwapCount() {
  SwapCounter& counter = Counter();
  std::lock_guard lock(counter.mutex);
  return counter.count;
}

uint64_t WaitForSwapAfter(uint64_t seen, std::chrono::microseconds timeout) {
  SwapCounter& counter = Counter();
  std::unique_lock lock(counter.mutex);
  // With `seen` 5 and the count already 7, this returns at once and 7 is given; after a timeout
  // the result may still equal `seen`.
  counter.swapped.wait_for(lock, timeout, [&] { return counter.count > seen; });
  return counter.count;
}

}  // namespace xrt::video
