#pragma once
// A render thread of the tests' own: it takes the guest layer's work through
// the render link and runs it in queue order on a thread of its own. It
// keeps a log of what ran ("kick", "fence 4", "draw", "clear", "resolve",
// "task", "frame 7"), hands each capture to an optional consumer, keeps the
// game at most one frame ahead, and while held leaves its work queued
// (busy).

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/guest/render_link.h"

namespace pavik::gpu::testing_support {

class TestRenderThread : public RenderLink {
 public:
  using Consumer = std::function<void(const DrawCapture&)>;

  explicit TestRenderThread(Consumer consumer = {})
      : consumer_(std::move(consumer)), thread_([this] { Run(); }) {
    SetRenderLink(this);
  }
  ~TestRenderThread() override {
    SetRenderLink(nullptr);
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      held_ = false;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Hold(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    wake_.notify_all();
  }
  // Waits until everything queued so far has run.
  void Finish() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return queue_.empty(); });
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // The most frames queued and not yet run at any time.
  size_t MostFramesAhead() {
    std::lock_guard lock(mutex_);
    return most_frames_ahead_;
  }

  void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t) override {
    Push("fence " + std::to_string(value), [=] { StoreGuestFence(fence_word, value); });
  }
  void QueueKickFlush() override { Push("kick", [] {}); }
  void QueueCapture(std::unique_ptr<DrawCapture> capture) override {
    static const char* const kNames[] = {"draw", "clear", "resolve"};
    const char* name = kNames[static_cast<int>(capture->operation)];
    std::shared_ptr<DrawCapture> shared(std::move(capture));
    Push(name, [this, shared] {
      if (consumer_) consumer_(*shared);
    });
  }
  void QueueTask(std::function<void()> task, bool) override { Push("task", std::move(task)); }
  void QueueFrame(uint32_t, uint64_t serial) override {
    std::unique_lock lock(mutex_);
    // The game may run one frame ahead of the render thread, no more.
    wake_.wait(lock, [&] { return frames_queued_ == 0 || stop_; });
    ++frames_queued_;
    most_frames_ahead_ = std::max(most_frames_ahead_, frames_queued_);
    queue_.push_back({"frame " + std::to_string(serial), [] {}});
    wake_.notify_all();
  }
  uint64_t CompletedMarker() override { return 0; }
  bool WaitForProgress(uint32_t milliseconds) override {
    std::unique_lock lock(mutex_);
    if (queue_.empty()) return false;
    const uint64_t done = done_;
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done_ != done; });
    return !queue_.empty() || done_ != done;
  }

 private:
  void Push(std::string name, std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back({std::move(name), std::move(work)});
    }
    wake_.notify_all();
  }
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (!held_ && !queue_.empty()); });
      if (stop_) return;
      auto [name, work] = std::move(queue_.front());
      lock.unlock();
      work();
      lock.lock();
      log_.push_back(name);
      if (name.rfind("frame ", 0) == 0) --frames_queued_;
      queue_.pop_front();
      ++done_;
      wake_.notify_all();
    }
  }

  Consumer consumer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::function<void()>>> queue_;
  std::vector<std::string> log_;
  uint64_t done_ = 0;
  size_t frames_queued_ = 0;
  size_t most_frames_ahead_ = 0;
  bool held_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pavik::gpu::testing_support
