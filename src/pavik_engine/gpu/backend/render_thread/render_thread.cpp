#include "src/pavik_engine/gpu/backend/render_thread/render_thread.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"
#include "xrt/base/setting.h"
#include "xrt/input/frame_read_delay.h"

namespace pavik::gpu::render_thread {

XRT_DEFINE_SETTING(bool, drune_pavik_done_notify_waiters, true, "Drune/Enhancements",
                   "Pavik's renderer: the render thread wakes the game's waits only while a "
                   "thread waits for it. Off: after every batch of work, fence and frame",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_prefetch_next, true, "Drune/Enhancements",
                   "Pavik's renderer, with the batch clock: the render thread fetches the next "
                   "draw's data into the cache while a draw runs",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(int32_t, drune_pavik_wake_batch, 16, "Drune/Enhancements",
                   "Pavik's renderer: 1 or less, the idle render thread sleeps until work comes; "
                   "2 or more, it also looks for work every 2 ms",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_batch_clock, true, "Drune/Enhancements",
                   "Pavik's renderer: the render thread reads the clock once per batch of work "
                   "instead of once per item",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

namespace {

std::atomic<FrameWork> g_frame_work{nullptr};
std::atomic<CaptureWork> g_capture_work{nullptr};

void RunQueuedCapture(std::unique_ptr<DrawCapture> capture) {
  if (CaptureWork work = g_capture_work.load(std::memory_order_acquire)) work(std::move(capture));
}

bool LateInputTuned() { return drune::pavik_gpu::Tuning().late_input.load(std::memory_order_relaxed); }

class QueueLink final : public RenderLink {
 public:
  void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t marker) override {
    ProcessRenderQueue().QueueFenceCompletion(fence_word, value, marker);
  }
  void QueueKickFlush() override {
    // Two readings of how the kick is queued: as a plain closure that wakes
    // the render thread, or as one that runs under the Video's device mutex.
    // The conversions and the kick record into the frame's command list and
    // upload ring, which a stalled re-present on the UI thread also uses
    // under that mutex; without it the two threads would record into one
    // list at once. So it runs under the device mutex.
    ProcessRenderQueue().Enqueue(
        [] {
          Video& video = Video::Get();
          if (DrawPathLink* draw_path = ActiveDrawPathLink()) {
            draw_path->FlushPendingConversions(video);
          }
          video.KickLocked();
        },
        true);
  }
  void QueueCapture(std::unique_ptr<DrawCapture> capture) override {
    // The closure owns the capture; every queued item runs exactly once.
    DrawCapture* raw = capture.release();
    auto run = [raw] { RunQueuedCapture(std::unique_ptr<DrawCapture>(raw)); };
    if (raw->operation == CaptureOperation::kDraw) {
      QueueDrawWork(run, raw, raw->image.data());
    } else {
      ProcessRenderQueue().Enqueue(run, true);
    }
  }
  void QueueTask(std::function<void()> task, bool locked) override {
    ProcessRenderQueue().Enqueue(std::move(task), locked);
  }
  void QueueFrame(uint32_t front_buffer, uint64_t serial) override {
    ProcessRenderQueue().QueueFrame([front_buffer, serial] {
      if (FrameWork work = g_frame_work.load(std::memory_order_acquire)) work(front_buffer, serial);
    });
  }
  uint64_t CompletedMarker() override { return ProcessRenderQueue().CompletedMarker(); }
  bool WaitForProgress(uint32_t milliseconds) override {
    return ProcessRenderQueue().WaitForProgress(milliseconds);
  }
  // From the Video's shutdown on, while the queue still drains, the hooks
  // hand over no more draws, clears and resolves.
  bool TakesWork() override {
    const Video& video = Video::Get();
    return video.ready && !video.stopping.load(std::memory_order_relaxed);
  }
};

QueueLink& Link() {
  static QueueLink link;
  return link;
}

}  // namespace

RenderQueue& ProcessRenderQueue() {
  // The Video is built first, so it is destroyed after the queue, whose
  // destruction ends the render thread.
  static RenderQueue queue(Video::Get().mutex,
                           QueueOptions{std::max(1, static_cast<int32_t>(drune_pavik_wake_batch())),
                                        drune_pavik_batch_clock(), drune_pavik_prefetch_next(),
                                        drune_pavik_done_notify_waiters()},
                           FrameTimeListener{drune::pavik_gpu::NoteGameFrameTime,
                                             drune::pavik_gpu::NoteRenderThreadFrameTime});
  return queue;
}

void Start() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The vertical-blank unit's own late input takes the place of this one.
    if (LateInputTuned() && !orvane::pavik_vblank::LateInputFlag()) {
      xrt::input::SetFrameReadDelayFunction(LateInputDelay);
    }
    ProcessRenderQueue().Start();
    SetRenderLink(&Link());
  });
}

void Enqueue(std::function<void()> closure, bool under_device_lock, const void* prefetch_a,
             const void* prefetch_b) {
  Start();
  ProcessRenderQueue().Enqueue(std::move(closure), under_device_lock, prefetch_a, prefetch_b);
}

void QueueDrawWork(std::function<void()> closure, const void* capture, const void* image) {
  Enqueue(std::move(closure), true, capture, image);
}

void Stop() {
  ProcessRenderQueue().Stop();
  // From here on the guest layer sees no renderer taking work.
  if (ActiveRenderLink() == &Link()) SetRenderLink(nullptr);
}

void SetFrameWork(FrameWork work) { g_frame_work.store(work, std::memory_order_release); }

void SetCaptureWork(CaptureWork work) { g_capture_work.store(work, std::memory_order_release); }

uint32_t LateInputDelay() { return ProcessRenderQueue().late_input().Delay(LateInputTuned()); }

std::string LateInputSummary() { return ProcessRenderQueue().late_input().Summary(); }

}  // namespace pavik::gpu::render_thread
