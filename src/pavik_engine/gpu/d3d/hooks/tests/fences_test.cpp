/*
 * Checks how fences are inserted, waited for and counted, and how ring and scratch space is handed
 * out. A kick queues work and a fence for the render thread, which writes the fence it has reached
 * to the device's gpu_fence; waits and pending queries compare against that value. Fence numbers
 * advance by 2 and wrap at 32 bits. Tests that need fences to complete start a TestRenderThread
 * and can hold it, while the others set next_fence and gpu_fence by hand.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/tests/stats_fixture.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"

namespace pavik::gpu {
namespace {

using testing_support::TestRenderThread;

class FenceTest : public testing_support::DeviceTest {
 protected:
  FenceTest() {
    EXPECT_TRUE(EnsureRingAndScratch());
    d().fence_word_address = device_ + 29184;
    RewindRing(device_);
  }
  using HookFunction = void (*)(PPCContext&, uint8_t*);
  // r3 is both the first argument and the result, so a hook that leaves it alone gives back its
  // first argument. Only the low 32 bits are returned.
  uint32_t Call(HookFunction hook, uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0,
                uint64_t r6 = 0) {
    ctx().r3 = r3;
    ctx().r4 = r4;
    ctx().r5 = r5;
    ctx().r6 = r6;
    hook(ctx(), base());
    return static_cast<uint32_t>(ctx().r3);
  }
};

TEST_F(FenceTest, KickOffQueuesTheKickThenTheFenceAndRewindsTheRing) {
  TestRenderThread render;
  d().ring_write = DummyRing() + 0x100;
  EXPECT_EQ(Call(D3DDevice_KickOff_hook, device_), DummyRing());
  EXPECT_EQ(d().ring_end.get(), DummyRing() + kDummyRingSize);
  EXPECT_EQ(d().ring_threshold.get(), DummyRing() + 0x3C0000);
  // The kick inserted fence 0 and moved the next one on to 2.
  EXPECT_EQ(d().next_fence.get(), 2u);
  EXPECT_EQ(LastInsertedFence(), 0u);
  Call(D3DDevice_FlushRing_hook, device_);
  EXPECT_EQ(d().next_fence.get(), 4u);
  // Fence 2 is already inserted, so the wait adds nothing to the log. It also ensures that the
  // render thread has handled all four entries before they are compared.
  EXPECT_EQ(Call(D3DDevice_BlockOnFence_hook, device_, 2), 0u);
  EXPECT_EQ(d().gpu_fence.get(), 2u);
  EXPECT_EQ(render.Log(), (std::vector<std::string>{"kick", "fence 0", "kick", "fence 2"}));
  EXPECT_EQ(Call(D3DDevice_KickOff_hook, 0), 0u);
}

TEST_F(FenceTest, WaitingForTheNextFenceInsertsItAndWaitsForTheRenderThread) {
  TestRenderThread render;
  render.Hold(true);
  // Lets the render thread go only after the wait below has had time to start, since that wait
  // blocks the test's own thread.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    render.Hold(false);
  });
  const uint32_t next = LastInsertedFence() + 6;
  d().next_fence = next;
  d().gpu_fence = next - 2;
  EXPECT_EQ(DeviceIsFencePending(device_, next - 2), 0u);
  // The next fence is not inserted yet: the wait inserts it, then waits for it.
  D3DDevice_BlockOnFenceInternal(device_, next);
  release.join();
  EXPECT_EQ(d().gpu_fence.get(), next);
  EXPECT_EQ(d().next_fence.get(), next + 2);
  EXPECT_EQ(DeviceIsFencePending(device_, next), 0u);
}

// The render thread is held throughout, so nothing could complete a wait that did not return by
// itself. An unchanged next_fence and an empty log show that no fence was inserted either.
TEST_F(FenceTest, WaitsThatReturnAtOnce) {
  TestRenderThread render;
  render.Hold(true);
  struct Row {
    const char* what;
    uint32_t fence;
    uint8_t device_flags;
    uint32_t hold;
  };
  const uint32_t next = LastInsertedFence() + 100;
  const Row rows[] = {
      {"reached", next - 8, 0, 0},
      {"not ready", next, 0x02, 0},
      {"held, not inserted", next, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    d().next_fence = next;
    d().gpu_fence = next - 6;
    d().device_flags = row.device_flags;
    d().fence_hold = row.hold;
    D3DDevice_BlockOnFenceInternal(device_, row.fence);
    EXPECT_EQ(d().next_fence.get(), next);
  }
  EXPECT_TRUE(render.Log().empty());
  EXPECT_EQ(D3DDevice_BlockOnFenceInternal(0, 2), 0u);
}

TEST_F(FenceTest, AWaitEndsWhenTheRenderThreadHasNothingLeft) {
  // No render thread: the fence is never written, and the wait ends.
  d().next_fence = 10;
  d().gpu_fence = 4;
  // Fence 8 is before next_fence, so it counts as inserted, but nobody will ever write it. The
  // wait must give up without pretending that it was reached, so it is still pending afterwards.
  D3DDevice_BlockOnFenceInternal(device_, 8);
  EXPECT_EQ(d().gpu_fence.get(), 4u);
  EXPECT_EQ(DeviceIsFencePending(device_, 8), 1u);
  EXPECT_EQ(DeviceIsFencePending(device_, 0), 0u);
}

// Order goes by distance, not by size: 2 is four steps ahead of 0xFFFFFFFE and still pending,
// though it is the smaller number, and 0xFFFFFFFC is two behind and reached. Fence 0 is not
// pending even when it lies ahead of gpu_fence.
TEST_F(FenceTest, FencesSurviveWrapAround) {
  d().next_fence = 2;
  d().gpu_fence = 0xFFFFFFFE;
  EXPECT_EQ(DeviceIsFencePending(device_, 0xFFFFFFFC), 0u);
  EXPECT_EQ(DeviceIsFencePending(device_, 0), 0u);
  d().next_fence = 4;
  EXPECT_EQ(DeviceIsFencePending(device_, 2), 1u);
}

// The fence queries that the statistics' ten-second line reports for a
// period in which only `calls` ran.
uint64_t FenceQueriesReportedFor(const std::function<void()>& calls) {
  using drune::pavik_gpu::StatsGameFrameAt;
  using drune::pavik_gpu::testing::kSecond;
  using drune::pavik_gpu::testing::ResetStatsPeriod;
  // The first period only flushes what earlier calls have counted. Times 1 s and 11 s are ten
  // seconds apart, which triggers a report, and the reset lets the clock start again at 1 s.
  ResetStatsPeriod();
  StatsGameFrameAt(kSecond);
  StatsGameFrameAt(11 * kSecond);  // a report that empties the counters
  ResetStatsPeriod();
  StatsGameFrameAt(kSecond);
  calls();
  // Created after the first report, so it can hold only the line for the period being measured.
  xrt::testkit::LogRecorder log;
  StatsGameFrameAt(11 * kSecond);
  const std::regex counts("kicks, ([0-9]+) fence queries\\)");
  for (const auto& line : log.lines()) {
    std::smatch match;
    if (line.text.rfind("[pavik] 10.0 s:", 0) == 0 && std::regex_search(line.text, match, counts)) {
      return std::stoull(match[1]);
    }
  }
  // A plain 0 would pass for a row that expects no queries, so a missing line has to fail here.
  ADD_FAILURE() << "no statistics line";
  return 0;
}

TEST_F(FenceTest, EveryFenceWaitAndPendingQueryCountsOneFenceQuery) {
  struct Row {
    const char* what;
    std::function<void()> calls;
    uint64_t queries;
  };
  const uint32_t next = LastInsertedFence() + 100;
  d().next_fence = next;
  d().gpu_fence = next - 6;
  // The wait hook must count once, not once for itself and again for the wait inside it. Calls
  // that return at once, on device 0 or for fence 0, count as well.
  const Row rows[] = {
      {"a wait for a reached fence", [&] { D3DDevice_BlockOnFenceInternal(device_, next - 8); }, 1},
      {"a wait on device 0", [] { D3DDevice_BlockOnFenceInternal(0, 2); }, 1},
      {"the wait hook", [&] { Call(D3DDevice_BlockOnFence_hook, device_, next - 8); }, 1},
      {"a query of a pending fence", [&] { DeviceIsFencePending(device_, next - 4); }, 1},
      {"a query of fence 0", [&] { DeviceIsFencePending(device_, 0); }, 1},
      {"three of them", [&] {
         DeviceIsFencePending(device_, next - 4);
         DeviceIsFencePending(device_, next - 8);
         D3DDevice_BlockOnFenceInternal(device_, next - 8);
       }, 3},
      {"a kick", [&] { Call(D3DDevice_KickOff_hook, device_); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(FenceQueriesReportedFor(row.calls), row.queries);
  }
}

TEST_F(FenceTest, RingReservationRewindsWhenTheRingIsFull) {
  d().ring_write = DummyRing() + kDummyRingSize - 16;
  // Four words are exactly the 16 bytes left, so they still fit; five need 20 and send the ring
  // back to its start.
  EXPECT_EQ(Call(D3DDevice_ReserveRingSpace_hook, device_, 4), DummyRing() + kDummyRingSize - 16);
  EXPECT_EQ(Call(D3DDevice_ReserveRingSpace_hook, device_, 5), DummyRing());
  // The reservation leaves the pointer at the start of the reserved space and does not move it
  // past.
  EXPECT_EQ(d().ring_write.get(), DummyRing());
  d().ring_write = DummyRing() + 0x100;
  // A count whose byte size wraps 32 bits still rewinds.
  EXPECT_EQ(Call(D3DDevice_ReserveRingSpace_hook, device_, 0x40000000), DummyRing());
  EXPECT_EQ(Call(D3DDevice_ReserveRingSpace_hook, 0, 4), 0u);
}

// The largest request is 0x20000 words, or 0x80000 bytes, and one word more gives 0. As 0x40000001
// words are 4 bytes in 32 bits, the limit has to hold before the product wraps. The device
// argument is 0 throughout, as these calls do not need one.
TEST_F(FenceTest, ScratchMemory) {
  const uint32_t block = ScratchBlock();
  const uint32_t a = Call(D3DDevice_AllocScratchDwords_hook, 0, 0x20000, 16);
  EXPECT_GE(a, block);
  EXPECT_LT(a, block + kScratchBlockSize);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_EQ(Call(D3DDevice_AllocScratchDwords_hook, 0, 0x20001, 16), 0u);
  EXPECT_EQ(Call(D3DDevice_AllocScratchDwords_hook, 0, 0x40000001, 4), 0u);  // wraps 32 bits
  const uint32_t b = Call(D3DDevice_AllocScratchDwords_hook, 0, 1, 3);  // alignment becomes 4
  EXPECT_EQ(b % 4, 0u);
  EXPECT_LT(b, block + kScratchBlockSize);
  const uint32_t size = Alloc(4);
  // Here the size is read from guest memory and counted in bytes, with the same limit of 0x80000.
  Poke<uint32_t>(size, 0x80000);
  EXPECT_NE(Call(D3DDevice_AllocScratchFor_hook, 0, 0, size, 64), 0u);
  Poke<uint32_t>(size, 0x80001);
  EXPECT_EQ(Call(D3DDevice_AllocScratchFor_hook, 0, 0, size, 64), 0u);
}

}  // namespace
}  // namespace pavik::gpu
