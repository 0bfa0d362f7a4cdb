#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/swap_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/fake_renderer_link.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"

namespace pavik::gpu {
namespace {

using testing_support::TestRenderThread;
using Log = std::vector<std::string>;

class DrawTest : public testing_support::DeviceTest {
 protected:
  DrawTest() {
    EXPECT_TRUE(EnsureRingAndScratch());
    d().fence_word_address = device_ + 29184;
    RewindRing(device_);
    ResetDeferredChain();
  }
  // A Begin left pending would be sent by the next test's first call on a
  // device at this address, with vertices from this test's guest memory.
  ~DrawTest() override { EXPECT_EQ(PendingCaptureCount(), 0u) << "a Begin was left pending"; }
  // What the render thread received, in order.
  std::vector<DrawCapture> captures_;
  TestRenderThread::Consumer Keep() {
    return [this](const DrawCapture& capture) { captures_.push_back(capture); };
  }
};

TEST_F(DrawTest, BeginVerticesBoundsItsSizeAndReusesTheDevicesArea) {
  TestRenderThread render(Keep());
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0x100000, 5), 0u);  // one byte past 4 MiB
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0x80000000u, 8), 0u);  // wraps in 32 bits
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0, 16), 0u);
  EXPECT_EQ(DeviceBeginVertices(0, 4, 3, 16), 0u);
  d().ring_write = DummyRing() + 0x40;
  const uint32_t area = DeviceBeginVertices(device_, 4, 0x100000, 4);  // exactly 4 MiB
  ASSERT_NE(area, 0u);
  EXPECT_EQ(d().saved_ring_pointer.get(), DummyRing() + 0x40);
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 3, 16), area);
  EXPECT_EQ(PendingCaptureCount(), 1u);  // the first was sent by the second begin
  PrepareGuestDeviceCapture(device_);
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw", "draw"}));
}

TEST_F(DrawTest, EndVerticesRestoresTheRingPointerOnlyAfterABegin) {
  d().ring_write = DummyRing() + 0x80;
  DeviceEndVertices(device_);  // no begin: the pointer never becomes 0
  EXPECT_EQ(d().ring_write.get(), DummyRing() + 0x80);
  DeviceBeginVertices(device_, 4, 3, 16);
  d().ring_write = DummyRing() + 0x200;
  DeviceEndVertices(device_);
  EXPECT_EQ(d().ring_write.get(), DummyRing() + 0x80);
}

TEST_F(DrawTest, VerticesWrittenAfterABeginReachTheRenderThreadBeforeTheNextClear) {
  TestRenderThread render(Keep());
  const uint32_t area = DeviceBeginVertices(device_, 4, 2, 8);
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(area + 4 * i, 0x11111111u * (i + 1));
  DeviceEndVertices(device_);
  EXPECT_EQ(PendingCaptureCount(), 1u);
  const float colour[4] = {};
  DeviceClearAll(device_, 1, nullptr, colour, 1.0f, 0);
  EXPECT_EQ(PendingCaptureCount(), 0u);
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw", "clear"}));
  ASSERT_EQ(captures_.size(), 2u);
  ASSERT_EQ(captures_[0].vertices.size(), 16u);
  EXPECT_EQ(captures_[0].vertices[15], 0x44);
  EXPECT_EQ(captures_[0].call.vertex_count, 2u);
  EXPECT_EQ(captures_[0].call.user_vertex_data, nullptr);
}

TEST_F(DrawTest, DrawFromAUserPointer) {
  const uint32_t vertices = Alloc(64);
  Poke<uint32_t>(vertices, 0xCAFEF00D);
  DeviceDrawVerticesUP(device_, 4, 3, vertices, 12);  // renderer not ready: nothing
  EXPECT_EQ(d().dirty[2].get(), 0u);
  TestRenderThread render(Keep());
  d().dirty[2] = ~uint64_t{0};
  DeviceDrawVerticesUP(device_, 4, 3, 0, 12);  // no vertices
  DeviceDrawVerticesUP(device_, 4, 0x40000000u, vertices, 16);  // count × stride wraps
  DeviceDrawVerticesUP(device_, 4, 3, vertices, 12);
  render.Finish();
  ASSERT_EQ(captures_.size(), 1u);
  EXPECT_EQ(captures_[0].vertices.size(), 36u);
  EXPECT_EQ(captures_[0].vertices[0], 0xCA);
  EXPECT_EQ(d().dirty[2].get(), 0u);  // a draw capture consumes the masks
}

TEST_F(DrawTest, ABeginWhoseBaseAnotherDeviceMovedGoesAsAWholeCopy) {
  TestRenderThread render(Keep());
  const uint32_t other = records::AllocPhysicalBlock(kDeviceRecordSize);
  const uint32_t vertices = Alloc(64);
  DeviceBeginVertices(device_, 4, 1, 16);
  DeviceDrawVerticesUP(other, 4, 1, vertices, 16);
  d().swap_counter = 0;
  DeviceSwap(device_, 0);
  render.Finish();
  ASSERT_GE(captures_.size(), 2u);
  EXPECT_EQ(captures_[0].kind, CaptureKind::kChainStart);  // the other device's draw
  EXPECT_EQ(captures_[1].kind, CaptureKind::kWhole);
  const Log log = render.Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(Log(log.begin(), log.begin() + 4), (Log{"draw", "draw", "kick", "fence 0"}));
  EXPECT_EQ(log[4].rfind("frame ", 0), 0u);
}

TEST_F(DrawTest, SwapsFenceCountAndPaceTheGame) {
  TestRenderThread render;
  testing_support::FakeRendererLink renderer;
  for (int i = 0; i < 1536; ++i) d().gamma_ramp[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 3; ++i) DeviceSwap(device_, 0x1234);
  DeviceSwap(0, 0x1234);  // no device: a frame and nothing else
  render.Finish();
  EXPECT_EQ(d().next_fence.get(), 6u);
  EXPECT_EQ(d().swap_counter.get(), 3u);
  EXPECT_EQ(d().fence_at_swap.get(), 4u);
  EXPECT_EQ(d().fence_at_swap_second.get(), 4u);
  for (int mask = 0; mask < 5; ++mask) EXPECT_EQ(d().dirty[mask].get(), ~uint64_t{0});
  const Log log = render.Log();
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[1], "fence 0");
  EXPECT_EQ(log[4], "fence 2");
  EXPECT_EQ(log[7], "fence 4");
  EXPECT_EQ(log[9].rfind("frame ", 0), 0u);
  EXPECT_EQ(render.MostFramesAhead(), 1u);
  // Each swap with a device hands on its gamma ramp; the one without none.
  ASSERT_EQ(renderer.gamma_ramps.size(), 3u);
  EXPECT_EQ(renderer.gamma_ramps[2], std::vector<uint8_t>(d().gamma_ramp, d().gamma_ramp + 1536));
}

}  // namespace
}  // namespace pavik::gpu
