/*
 * Checks that the callbacks' fast path runs without asking the render thread for its completed
 * marker, and that changing the flag afterwards leaves the path in force.
 */
#include "src/pavik_engine/gpu/guest/callbacks.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

// Counts what the guest layer asks of the render thread.
struct CountingLink : RenderLink {
  int completed_asks = 0;
  void QueueFenceCompletion(uint32_t, uint32_t, uint64_t) override {}
  void QueueKickFlush() override {}
  void QueueCapture(std::unique_ptr<DrawCapture>) override {}
  void QueueTask(std::function<void()>, bool) override {}
  void QueueFrame(uint32_t, uint64_t) override {}
  // Rises with each ask, so a marker taken from the link could not be mistaken for 0.
  uint64_t CompletedMarker() override { return ++completed_asks; }
  bool WaitForProgress(uint32_t) override { return false; }
};

TEST(CallbacksTest, FastPathTakesNoLockAndALaterChangeWaitsForARestart) {
  CountingLink link;
  SetRenderLink(&link);
  RunReadyCallbacks();
  EXPECT_TRUE(CallbacksFastEnabled());
  // The first run came before this change, so the setting in force is already fixed.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_callbacks_fast", "false"));
  for (int i = 0; i < 3; ++i) RunReadyCallbacks();
  EXPECT_EQ(link.completed_asks, 0);
  EXPECT_TRUE(CallbacksFastEnabled());
  EXPECT_EQ(CurrentCallbackMarker(), 0u);
  // The link is a local object and must be removed before it goes out of scope.
  SetRenderLink(nullptr);
}

}  // namespace
}  // namespace pavik::gpu
