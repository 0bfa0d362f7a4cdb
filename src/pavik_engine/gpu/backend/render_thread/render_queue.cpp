#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"

#include <chrono>
#include <limits>
#include <utility>

#include "src/pavik_engine/gpu/backend/render_thread/thread_description.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/render_link.h"

namespace pavik::gpu::render_thread {

namespace {

// The queue whose render thread this is; null on every other thread.
thread_local RenderQueue* t_render_queue = nullptr;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Prefetch(const void* data, uint32_t bytes) {
  if (data == nullptr) return;
  const char* p = static_cast<const char*>(data);
  for (uint32_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(p + offset);
}

}  // namespace

RenderQueue::RenderQueue(std::mutex& device_mutex, QueueOptions options,
                         FrameTimeListener listener)
    : device_mutex_(device_mutex), options_(options), listener_(std::move(listener)) {}

RenderQueue::~RenderQueue() { Stop(); }

bool RenderQueue::OnRenderThread() const { return t_render_queue == this; }

void RenderQueue::Start() {
  std::lock_guard lock(mutex_);
  StartLocked();
}

void RenderQueue::StartLocked() {
  if (started_ || stop_requested_) return;
  started_ = true;
  running_ = true;
  thread_ = std::thread([this] { RenderLoop(); });
  PAVIK_LOG_INFO("Render thread started");
}

void RenderQueue::Enqueue(std::function<void()> closure, bool under_device_lock,
                          const void* prefetch_a, const void* prefetch_b) {
  std::unique_lock lock(mutex_);
  StartLocked();
  if (stop_requested_ && running_ && !OnRenderThread()) {
    // Once a stop is asked for, work is not run at once on its caller while
    // the thread still drains what was queued before: it would overtake
    // that work (a fence written before the draws queued ahead of it).
    // It waits for the thread's end and then runs here, after all of it.
    // The thread's own items keep queuing to the thread, which runs them
    // before it ends (run at once, a locked item would take the device
    // mutex its own item holds).
    done_.wait(lock, [&] { return !running_; });
  }
  if (!running_) {
    lock.unlock();
    if (under_device_lock) {
      std::lock_guard device(device_mutex_);
      closure();
    } else {
      closure();
    }
    return;
  }
  items_.push_back({std::move(closure), under_device_lock, prefetch_a, prefetch_b});
  lock.unlock();
  work_.notify_one();
}

void RenderQueue::QueueFenceCompletion(uint32_t guest_address, uint32_t value, uint64_t) {
  Enqueue(
      [this, guest_address, value] {
        std::unique_lock lock(mutex_);
        if (guest_address != 0) StoreGuestFence(guest_address, value);
        ++progress_;
        NotifyDone(lock);
      },
      false);
}

uint64_t RenderQueue::QueueFrame(std::function<void()> closure) {
  {
    std::lock_guard lock(mutex_);
    ++frames_queued_;
  }
  Enqueue(
      [this, closure = std::move(closure)] {
        closure();
        FinishFrame();
      },
      false);
  const int64_t t0 = NowNs();
  uint64_t done;
  {
    std::unique_lock lock(mutex_);
    if (thread_waiting_ && !items_.empty()) work_.notify_one();
    ++waiters_;
    done_.wait(lock, [&] {
      return !running_ || stop_requested_ || frames_queued_ - frames_done_ < 2;
    });
    --waiters_;
    done = frames_done_;
  }
  const int64_t blocked = NowNs() - t0;
  if (listener_.game_blocked) listener_.game_blocked(static_cast<double>(blocked) / 1e6);
  late_input_.NoteFrame(blocked, static_cast<uint64_t>(NowNs() / 1000));
  return done;
}

void RenderQueue::FinishFrame() {
  const int64_t end = NowNs();
  if (listener_.render_busy) {
    listener_.render_busy(static_cast<double>(busy_ + (end - batch_start_) - excluded_wait_) / 1e6);
  }
  // What the batch counts from here on belongs to the next frame.
  busy_ = batch_start_ - end;
  excluded_wait_ = 0;
  std::unique_lock lock(mutex_);
  ++frames_done_;
  NotifyDone(lock);
}

uint64_t RenderQueue::CompletedMarker() {
  std::lock_guard lock(mutex_);
  return 0;
}

bool RenderQueue::WaitForProgress(int64_t milliseconds) {
  std::unique_lock lock(mutex_);
  if (!running_ || stop_requested_) return false;
  const uint64_t seen = progress_;
  if (thread_waiting_ && !items_.empty()) work_.notify_one();
  ++waiters_;
  const int64_t now = NowNs();
  int64_t deadline = now;
  if (milliseconds > 0) {
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
    deadline = milliseconds > (kLatest - now) / 1'000'000 ? kLatest : now + milliseconds * 1'000'000;
  }
  while (progress_ == seen && running_ && !stop_requested_) {
    const int64_t left = deadline - NowNs();
    if (left <= 0) break;
    done_.wait_for(lock, std::chrono::nanoseconds(left));
  }
  --waiters_;
  return running_ && !stop_requested_;
}

void RenderQueue::Stop() {
  bool asked = false;
  {
    std::lock_guard lock(mutex_);
    // A thread that does not run (not started yet, or ended) has nothing to
    // stop: a queue stopped before its first item still starts with it.
    asked = running_ && !stop_requested_;
    if (asked) stop_requested_ = true;
  }
  if (asked) {
    work_.notify_all();
    done_.notify_all();
  }
  // A stop that returned at once would leave the thread running items while
  // the Video retires its slots and, at exit, while the queue and the Video
  // are destroyed under it (and a thread object destroyed unjoined ends the
  // program). So the stop waits until the thread has drained its queue and
  // ended; on the render thread itself it only asks.
  if (!OnRenderThread()) Join();
}

void RenderQueue::Join() {
  std::lock_guard lock(join_mutex_);
  if (thread_.joinable()) thread_.join();
}

void RenderQueue::NotifyDone(std::unique_lock<std::mutex>& lock) {
  const bool waiting = waiters_ > 0;
  lock.unlock();
  if (waiting || !options_.notify_only_waiters) done_.notify_all();
}

void RenderQueue::RunItem(RenderWork& item) {
  if (item.under_device_lock) {
    std::lock_guard device(device_mutex_);
    item.closure();
  } else {
    item.closure();
  }
}

void RenderQueue::RunBatch(std::vector<RenderWork>& batch) {
  int64_t t = NowNs();
  if (options_.batch_clock) {
    batch_start_ = t;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (options_.prefetch_next && i + 1 < batch.size()) {
        Prefetch(batch[i + 1].prefetch_a, 128);
        Prefetch(batch[i + 1].prefetch_b, 256);
      }
      RunItem(batch[i]);
    }
    busy_ += NowNs() - batch_start_;
    return;
  }
  for (RenderWork& item : batch) {
    batch_start_ = t;
    RunItem(item);
    const int64_t u = NowNs();
    busy_ += u - t;
    t = u;
  }
}

void RenderQueue::RenderLoop() {
  NameCurrentThread("pavik render");
  t_render_queue = this;
  std::vector<RenderWork> batch;
  for (;;) {
    std::unique_lock lock(mutex_);
    thread_waiting_ = true;
    auto has_work = [&] { return !items_.empty() || stop_requested_; };
    if (options_.wake_batch < 2) {
      work_.wait(lock, has_work);
    } else {
      // An idle thread looks at the queue at least every 2 ms.
      while (!has_work()) work_.wait_for(lock, std::chrono::milliseconds(2));
    }
    thread_waiting_ = false;
    if (items_.empty()) {
      // Stopping with nothing left: from here on work runs on its callers,
      // decided under this same lock so nothing queued is left behind.
      running_ = false;
      lock.unlock();
      done_.notify_all();
      t_render_queue = nullptr;
      return;
    }
    batch.swap(items_);
    lock.unlock();
    RunBatch(batch);
    lock.lock();
    NotifyDone(lock);
    batch.clear();
  }
}

ScopedRenderWait::ScopedRenderWait() : queue_(t_render_queue), start_(queue_ ? NowNs() : 0) {}

ScopedRenderWait::~ScopedRenderWait() {
  if (queue_ != nullptr) queue_->excluded_wait_ += NowNs() - start_;
}

}  // namespace pavik::gpu::render_thread
