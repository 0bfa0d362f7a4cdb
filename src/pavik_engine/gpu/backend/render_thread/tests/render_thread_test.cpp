/*
 * Runs a start-to-stop cycle of the render thread with a stub draw path and checks what ran, in
 * which order and under which lock. The test thread queues captures, tasks and frames, and the
 * callbacks write one line each into a shared log. Lines for draws, clears and tasks also say
 * whether the Video's mutex was held. The log is compared only after Stop(), when the queue has
 * drained.
 */
#include "src/pavik_engine/gpu/backend/render_thread/render_thread.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/tests/idle_draw_path.h"

namespace pavik::gpu::render_thread {
namespace {

// Guards g_log, which the callbacks fill while the test thread is still queueing.
std::mutex g_mutex;
std::vector<std::string> g_log;

void Note(const std::string& what) {
  std::lock_guard lock(g_mutex);
  g_log.push_back(what);
}

// Probes from a second thread, because try_lock by the thread that already owns a std::mutex is
// undefined. get() waits for the answer, so the caller still holds or lacks the lock while it is
// tested.
bool VideoMutexHeld() {
  return !std::async(std::launch::async, [] {
            if (!Video::Get().mutex.try_lock()) return false;
            Video::Get().mutex.unlock();
            return true;
          }).get();
}

class NotingDrawPath final : public testing_support::IdleDrawPath {
 public:
  void DrawStateLocked(const uint8_t*, const DrawCall* call, const ConstantUploadHint*) override {
    Note("draw " + std::to_string(call->vertex_count) + (VideoMutexHeld() ? " locked" : ""));
  }
  void ClearStateLocked(const uint8_t*, uint32_t flags, const ClearRect*, const float*, float,
                        uint32_t) override {
    Note("clear " + std::to_string(flags) + (VideoMutexHeld() ? " locked" : ""));
  }
};

// `n` goes into both vertex_count and flags, so one helper serves draws and clears: kDraw with 3
// logs "draw 3", kClear with 1 logs "clear 1".
std::unique_ptr<DrawCapture> Capture(CaptureOperation operation, uint32_t n) {
  auto capture = std::make_unique<DrawCapture>();
  capture->operation = operation;
  capture->image.assign(kDeviceImageSize, 0);
  capture->call.vertex_count = n;
  capture->flags = n;
  return capture;
}

// The process's render thread behind the render link: the guest layer's
// captures, tasks, fences and frames run on it in the order queued, draws
// and clears under the Video's device mutex; its stop removes the link.
TEST(ProcessRenderThreadTest, TheRenderLinkQueuesOntoTheRenderThreadUntilItStops) {
  NotingDrawPath path;
  SetDrawPathLink(&path);
  SetFrameWork([](uint32_t front_buffer, uint64_t serial) {
    Note("frame " + std::to_string(front_buffer) + " " + std::to_string(serial));
  });
  SetCaptureWork(&RunCapture);
  EXPECT_FALSE(RendererReady());
  Start();
  EXPECT_FALSE(RendererReady()) << "a Video that is not ready takes no draws";
  Video::Get().ready = true;
  ASSERT_TRUE(RendererReady());
  pavik::gpu::render_thread::QueueCapture(Capture(CaptureOperation::kDraw, 3));
  pavik::gpu::render_thread::QueueLocked([] { Note(VideoMutexHeld() ? "task locked" : "task"); });
  pavik::gpu::render_thread::QueueCapture(Capture(CaptureOperation::kClear, 1));
  pavik::gpu::render_thread::QueueUnlocked([] { Note(VideoMutexHeld() ? "task locked" : "task"); });
  drune::pavik_gpu::checks::QueueKickFlush();
  pavik::gpu::render_thread::QueueFrame(0x1000, 7);
  pavik::gpu::render_thread::QueueFrame(0x2000, 8);
  EXPECT_EQ(pavik::gpu::render_thread::CompletedMarker(), 0u);
  Video::Get().stopping.store(true);
  EXPECT_FALSE(RendererReady()) << "a stopping Video takes no draws while its queue drains";
  Video::Get().stopping.store(false);
  // Everything queued above must have run by the time this returns, since the log is read next.
  Stop();
  Video::Get().ready = false;
  EXPECT_FALSE(RendererReady());
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw 3 locked", "task locked", "clear 1 locked",
                                             "task", "frame 4096 7", "frame 8192 8"}));
  // `path` is a local, so the link to it has to go before the test returns.
  SetDrawPathLink(nullptr);
  SetFrameWork(nullptr);
  SetCaptureWork(nullptr);
}

}  // namespace
}  // namespace pavik::gpu::render_thread
