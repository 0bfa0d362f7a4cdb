/*
 * Tests the hooks that wait for the GPU, present and reset, against a render thread under the
 * test's control. The fixture readies the ring and the fence word, then a test puts the device in
 * r3, calls the hook and checks the device record. The waiting tests share ExpectWaitsForItsFence,
 * which holds the render thread back until a fence is inserted. The present test instead records
 * what the render thread was given and in which order.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/present_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"

namespace pavik::gpu {
namespace {

using testing_support::TestRenderThread;
using Log = std::vector<std::string>;

constexpr uint32_t kViewportTransform = 10504;  // six floats
constexpr uint32_t kWindowScissor = 10436;      // two corner words

class PresentTest : public testing_support::DeviceTest {
 protected:
  PresentTest() {
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(EnsureRingAndScratch());
    d().fence_word_address = device_ + 29184;
    RewindRing(device_);
  }
  // A 640 x 480 colour surface with one reference.
  uint32_t Surface() {
    // The size is stored less one: 639 from bit 18 up and 479 from bit 3 up.
    return Object({{0, 4}, {4, 1}, {24, 0x280}, {28, 0x00060000}, {36, (639u << 18) | (479u << 3)}});
  }
  std::vector<uint8_t> Bytes(uint32_t offset, uint32_t size) {
    return std::vector<uint8_t>(d().Bytes() + offset, d().Bytes() + offset + size);
  }
  // Runs `call` with the render thread held until the call has inserted its
  // fence: when the call returns, the render thread has reached that fence.
  void ExpectWaitsForItsFence(const std::function<void()>& call) {
    TestRenderThread render;
    // Must differ from the last inserted fence, or the loop below would release the render thread
    // before the call had inserted anything.
    const uint32_t fence = LastInsertedFence() + 8;
    d().next_fence = fence;
    d().gpu_fence = 0;
    render.Hold(true);
    std::atomic<bool> returned{false};
    // Needs a thread of its own, since this one is blocked inside the call until the render thread
    // is let go.
    std::thread release([&] {
      while (LastInsertedFence() != fence && !returned) std::this_thread::yield();
      render.Hold(false);
    });
    call();
    EXPECT_EQ(d().gpu_fence.get(), fence) << "returned before the render thread reached the fence";
    // Ends the loop when the call inserted no other fence than expected; without it the join would
    // hang instead of the test failing.
    returned = true;
    release.join();
    // Fence values go up by 2, so this shows that the call took exactly one.
    EXPECT_EQ(d().next_fence.get(), fence + 2);
  }
};

TEST_F(PresentTest, BlockUntilIdleWaitsForAFenceOfItsOwn) {
  ExpectWaitsForItsFence([&] {
    ctx().r3 = device_;
    D3DDevice_BlockUntilIdle_hook(ctx(), base());
  });
}

// Bit 2 of the creation flags follows the value; the other bits stay.
struct PresentOption2Row {
  uint32_t before;
  uint32_t value;
  uint32_t after;
};

// Any non-zero value sets the bit: 7 turns 0x0C000001 into 0x0C000005, and its other bits do not
// leak in.
const PresentOption2Row kPresentOption2Rows[] = {
    {0, 1, 0x4},
    {0xFFFFFFFF, 0, 0xFFFFFFFB},
    {0x0C000001, 7, 0x0C000005},
};

TEST_F(PresentTest, PresentOption2WaitsForTheGpuThenSetsItsBit) {
  for (const PresentOption2Row& row : kPresentOption2Rows) {
    SCOPED_TRACE(row.before);
    d().creation_flags = row.before;
    ExpectWaitsForItsFence([&] {
      ctx().r3 = device_;
      ctx().r4 = row.value;
      D3DDevice_SetPresentOption2_hook(ctx(), base());
    });
    EXPECT_EQ(d().creation_flags.get(), row.after);
  }
}

TEST_F(PresentTest, PresentResolvesTheDefaultTargetIntoTheFrontBufferAndKeepsTheGamesViewport) {
  std::vector<DrawCapture> captures;
  // captures is declared first so that it outlives the render thread, whose callback appends to
  // it.
  TestRenderThread render([&](const DrawCapture& capture) { captures.push_back(capture); });
  const uint32_t default_target = Surface();
  const uint32_t front_buffer = Object({{0, 3}, {4, 1}});
  d().default_render_target = default_target;
  d().front_buffer = front_buffer;
  // Target 0 is a different surface from the default one, so the checks below can tell which of
  // the two was resolved.
  DeviceSetRenderTarget(ref_, 0, Surface());
  DeviceSetViewportValues(ref_, 10, 20, 300, 200, 0.25f, 0.75f);
  DeviceSetScissorRect(ref_, 5, 6, 100, 120);
  // The three snapshots are taken after the setters, so they hold the game's values that the
  // present has to leave in place.
  const std::vector<uint8_t> viewport_and_scissor = Bytes(12824, 44);
  const std::vector<uint8_t> transform = Bytes(kViewportTransform, 24);
  const std::vector<uint8_t> window_scissor = Bytes(kWindowScissor, 8);

  ctx().r3 = device_;
  D3DDevice_Present_hook(ctx(), base());
  // The log and the captures are read only after the render thread has finished its work.
  render.Finish();

  const Log log = render.Log();
  ASSERT_EQ(log.size(), 6u);
  // The order matters: the resolve into the front buffer has to come before the frame that shows
  // it.
  EXPECT_EQ(Log(log.begin(), log.begin() + 5), (Log{"resolve", "kick", "fence 0", "kick", "fence 2"}));
  // rfind at position 0 is a starts-with test; the rest of the entry is not compared.
  EXPECT_EQ(log[5].rfind("frame ", 0), 0u);
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].dest_texture, front_buffer);
  uint32_t resolved_target;
  // The word is copied out in guest byte order and swapped before it is compared.
  std::memcpy(&resolved_target, captures[0].image.data() + 12616, 4);
  EXPECT_EQ(xrt::ByteSwap(resolved_target), default_target);

  EXPECT_EQ(Bytes(12824, 44), viewport_and_scissor);
  EXPECT_EQ(Bytes(kViewportTransform, 24), transform);
  EXPECT_EQ(Bytes(kWindowScissor, 8), window_scissor);
  // Unlike the viewport and scissor, target 0 is not put back: the default target stays bound
  // after the present.
  EXPECT_EQ(d().render_targets[0].get(), default_target);
  EXPECT_EQ(d().swap_counter.get(), 1u);
}

TEST_F(PresentTest, ResetKeepsTheDeviceAsItIs) {
  d().front_buffer = Object({{0, 3}, {4, 0xFFFFFFFF}});
  const std::vector<uint8_t> before = Bytes(0, kDeviceRecordSize);
  ctx().r3 = device_;
  ctx().r4 = Alloc(124);
  // Cleared just before the call, so the check for an empty log covers the reset alone.
  log().Clear();
  D3DDevice_Reset_hook(ctx(), base());
  EXPECT_EQ(static_cast<uint32_t>(ctx().r3), 0u);
  // The empty list allows no byte of the record to differ.
  EXPECT_TRUE(OnlyChanged(before.data(), {}));
  // The game resets after its front buffer's release count went negative;
  // the reset is answered with 0 and nothing else.
  EXPECT_TRUE(log().lines().empty());
}

}  // namespace
}  // namespace pavik::gpu
