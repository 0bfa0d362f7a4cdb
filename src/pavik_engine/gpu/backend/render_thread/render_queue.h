#pragma once
// The render queue: one first-in-first-out queue of closures and the render
// thread "pavik render" that runs them in queue order, each under the
// Video's device mutex when it asks for it. Around the queue: the frame
// hand-over that keeps the game at most one frame ahead of the render
// thread, guest fence words written by the render thread when it reaches
// them, waits for the render thread's progress, and the timing of the
// render thread's busy time and of the game's blocked time per frame.
//
// States: not started (until the first Enqueue), running, stopping (after
// Stop: the thread still runs everything queued before, and what its own
// items queue) and ended, which is final. Work that other threads queue
// once a stop was asked for waits for the end and then runs on the caller,
// so it never overtakes queued work.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/backend/render_thread/late_input.h"

namespace pavik::gpu::render_thread {

struct QueueOptions {
  // 1 or less: the idle thread waits for work without a time limit; more:
  // it looks at the queue at least every 2 ms.
  int32_t wake_batch = 16;
  // The clock is read once per batch instead of once per item.
  bool batch_clock = true;
  // With the batch clock: the next item's data is prefetched.
  bool prefetch_next = true;
  // The done condition is broadcast only while a thread waits on it.
  bool notify_only_waiters = true;
};

// Where the per-frame times go (milliseconds): the game thread's time
// blocked at the frame hand-over, the render thread's busy time.
struct FrameTimeListener {
  std::function<void(double)> game_blocked;
  std::function<void(double)> render_busy;
};

struct RenderWork {
  std::function<void()> closure;
  bool under_device_lock = false;
  const void* prefetch_a = nullptr;  // its first 128 bytes are prefetched
  const void* prefetch_b = nullptr;  // its first 256 bytes are prefetched
};

class RenderQueue {
 public:
  RenderQueue(std::mutex& device_mutex, QueueOptions options, FrameTimeListener listener = {});
  // Stops the thread and waits until it has run everything queued.
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Starts the thread unless it was started or stopped before.
  void Start();
  // Appends one item, starting the thread on the first call. Once a stop
  // was asked for, the closure runs on the caller (under the device mutex
  // when asked) after the thread has ended, before this returns; the
  // caller must not hold the device mutex then.
  void Enqueue(std::function<void()> closure, bool under_device_lock,
               const void* prefetch_a = nullptr, const void* prefetch_b = nullptr);
  // Queues the store of `value` (big-endian) into the guest fence word at
  // `guest_address` (none for 0); it counts as progress either way.
  void QueueFenceCompletion(uint32_t guest_address, uint32_t value, uint64_t marker);
  // Queues a frame closure and returns, with the number of frames done,
  // once every earlier frame closure has finished.
  uint64_t QueueFrame(std::function<void()> closure);
  // Always 0: nothing raises the completed marker.
  uint64_t CompletedMarker();
  // Waits until a fence completion happens, the time runs out or the
  // thread stops; true while the thread runs and no stop was asked for.
  bool WaitForProgress(int64_t milliseconds);
  // Asks the thread to end once its queue is drained and, unless called on
  // the render thread itself, waits until it has ended. A queue whose thread
  // does not run is left as it is. Must not be called with the device mutex
  // held.
  void Stop();

  LateInput& late_input() { return late_input_; }
  // True on this queue's render thread.
  bool OnRenderThread() const;

 private:
  friend class ScopedRenderWait;

  void StartLocked();
  void RenderLoop();
  void RunBatch(std::vector<RenderWork>& batch);
  void RunItem(RenderWork& item);
  // Unlocks and broadcasts the done condition by the done rule.
  void NotifyDone(std::unique_lock<std::mutex>& lock);
  void FinishFrame();
  void Join();

  std::mutex& device_mutex_;
  const QueueOptions options_;
  const FrameTimeListener listener_;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::vector<RenderWork> items_;
  bool started_ = false;
  bool running_ = false;
  bool stop_requested_ = false;
  bool thread_waiting_ = false;
  int32_t waiters_ = 0;
  uint64_t progress_ = 0;
  uint64_t frames_queued_ = 0;
  uint64_t frames_done_ = 0;

  // Render-thread timing, touched only by the thread that runs the items.
  int64_t batch_start_ = 0;
  int64_t busy_ = 0;
  int64_t excluded_wait_ = 0;

  LateInput late_input_;

  std::mutex join_mutex_;
  std::thread thread_;
};

// Times the waits of the render thread for the GPU and the swap chain, so
// that they do not count as busy time; does nothing on other threads.
class ScopedRenderWait {
 public:
  ScopedRenderWait();
  ~ScopedRenderWait();
  ScopedRenderWait(const ScopedRenderWait&) = delete;
  ScopedRenderWait& operator=(const ScopedRenderWait&) = delete;

 private:
  RenderQueue* queue_;
  int64_t start_;
};

}  // namespace pavik::gpu::render_thread
