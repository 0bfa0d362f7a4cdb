/*
 * Drives the frame slots of a Video through opening, submitting, ending and retiring, and checks
 * its bookkeeping after each step. Two slots take turns: ending a frame submits it, turns to the
 * other slot and retires whatever that slot still had in flight. What a frame released is
 * destroyed when its slot is retired or freed, which the tests see through buffers that note their
 * own destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/pavik_engine/gpu/backend/video/tests/fake_objects.h"
#include "src/pavik_engine/gpu/backend/video/tests/video_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::DestructionLog;
using testing_support::HeadlessVideoTest;

class FramesTest : public HeadlessVideoTest {
 protected:
  // The buffer is handed the log by reference, so the log has to outlive it.
  std::unique_ptr<rhi::RenderBuffer> Noted(DestructionLog& log, const char* name) {
    return std::make_unique<testing_support::NotedBuffer>(log, name);
  }
};

TEST_F(FramesTest, TwoSlotsAreSubmittedAndRetiredInTurn) {
  ASSERT_TRUE(video().EnsureCommandListLocked());
  EXPECT_EQ(video().CurrentCommandList(), video().commandLists[0].get());
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(video().frameIndex, 1u);
  EXPECT_EQ(video().inFlight[0], 1);
  EXPECT_EQ(video().CurrentCommandList(), nullptr);
  EXPECT_FALSE(video().frameOpen);

  ASSERT_TRUE(video().EnsureCommandListLocked());
  EXPECT_EQ(video().CurrentCommandList(), video().commandLists[1].get());
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(video().frameIndex, 0u);
  EXPECT_EQ(video().inFlight[1], 1);
  EXPECT_EQ(video().inFlight[0], 0) << "slot 0 is retired when it is used again";

  // Third frame, slot 0 again: now slot 0 is in flight and slot 1 is retired, the mirror image of
  // the step before.
  ASSERT_TRUE(video().EnsureCommandListLocked());
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(video().frameIndex, 1u);
  EXPECT_EQ(video().inFlight[0], 1);
  EXPECT_EQ(video().inFlight[1], 0);
}

TEST_F(FramesTest, EndingWithoutAnOpenFrameStillSwitchesAndRetires) {
  ASSERT_TRUE(video().EnsureCommandListLocked());
  video().EndFrameLocked(nullptr, nullptr);
  // No frame is open in slot 1, so there is nothing to submit and inFlight[1] stays 0. The turn
  // back to slot 0 still takes place and retires the first frame.
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(video().frameIndex, 0u);
  EXPECT_EQ(video().inFlight[0], 0);
  EXPECT_EQ(video().inFlight[1], 0);
}

TEST_F(FramesTest, MidFrameSubmitKeepsTheFrameOpenInItsSlot) {
  video().SubmitFrameLocked();
  EXPECT_FALSE(video().frameOpen) << "nothing to submit without an open frame";

  ASSERT_TRUE(video().EnsureCommandListLocked());
  video().SubmitFrameLocked();
  EXPECT_TRUE(video().frameOpen);
  EXPECT_EQ(video().frameIndex, 0u);
  EXPECT_EQ(video().CurrentCommandList(), video().commandLists[0].get());
  // The slot still belongs to the open frame. It counts as in flight only once the frame has
  // ended, as in the first test.
  EXPECT_EQ(video().inFlight[0], 0);
  video().EndFrameLocked(nullptr, nullptr);
}

TEST_F(FramesTest, MidFrameSubmitsKeepAtMost32TimestampPairs) {
  if (video().timestampPools[0] == nullptr) GTEST_SKIP() << "no timestamp queries";
  ASSERT_TRUE(video().EnsureCommandListLocked());
  // 40 submits are more than the limit, so the pair count has to stop there and not run past the
  // end of the query pool.
  for (int i = 0; i < 40; ++i) video().SubmitFrameLocked();
  EXPECT_EQ(video().timestampPairs[0], kTimestampPairLimit);
  EXPECT_FALSE(video().timestampOpen);
  // The first call submits slot 0 and turns to slot 1; the second turns back and retires slot 0,
  // which resets its pair count.
  video().EndFrameLocked(nullptr, nullptr);
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(video().timestampPairs[0], 0u);
}

TEST(FrameTimestampsTest, PairsRunningBackwardsCountZero) {
  struct Case {
    const char* name;
    std::vector<uint64_t> results;
    uint32_t pairs;
    uint64_t nanoseconds;
  };
  // Results come as begin and end, two per pair. In {100, 50, 10, 30} the first pair would be 50
  // below zero and wrap around as an unsigned number; it counts 0, so the sum is the 20 of the
  // second pair. With no pairs the data pointer may be null and must not be read.
  const Case cases[] = {
      {"no pairs", {}, 0, 0},
      {"one pair", {100, 150}, 1, 50},
      {"a pair running backwards", {100, 50, 10, 30}, 2, 20},
      {"an empty pair", {7, 7, 1, 2}, 2, 1},
      {"pairs past the count are not read", {0, 5, 0, 1000}, 1, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::TimestampPairsNanoseconds(c.results.data(), c.pairs), c.nanoseconds) << c.name;
  }
}

TEST_F(FramesTest, RetiringAllFreesTheOtherSlotButKeepsTheCurrentOne) {
  DestructionLog destroyed;
  ASSERT_TRUE(video().EnsureCommandListLocked());
  std::unique_ptr<rhi::RenderBuffer> first = Noted(destroyed, "first frame");
  video().ReleaseBufferAfterFrame(first);
  video().EndFrameLocked(nullptr, nullptr);
  std::unique_ptr<rhi::RenderBuffer> second = Noted(destroyed, "second frame");
  // The frame index is already 1, so this buffer joins the release list of slot 1 although no
  // frame is open there.
  video().ReleaseBufferAfterFrame(second);

  video().RetireAllFramesLocked();
  EXPECT_EQ(destroyed, DestructionLog{"first frame"});
  EXPECT_EQ(video().inFlight[0], 0);
  EXPECT_EQ(video().releaseBuffers[1].size(), 1u);
  // Frees the second buffer inside the test: the Video lives until TearDown, and a buffer still
  // waiting there would outlive the local log.
  video().FreeFrameSlotLocked(1);
  EXPECT_EQ(destroyed, (DestructionLog{"first frame", "second frame"}));
}

TEST_F(FramesTest, KickRecordsNothing) {
  video().KickLocked();
  EXPECT_FALSE(video().frameOpen);
  ASSERT_TRUE(video().EnsureCommandListLocked());
  video().KickLocked();
  EXPECT_TRUE(video().frameOpen);
  EXPECT_EQ(video().inFlight[0], 0);
  video().EndFrameLocked(nullptr, nullptr);
}

TEST_F(FramesTest, NoFrameOpensWhileNotReadyOrStopping) {
  video().ready = false;
  EXPECT_FALSE(video().EnsureCommandListLocked());
  // Set back to true so that the next refusal can come from stopping alone.
  video().ready = true;
  video().stopping = true;
  EXPECT_FALSE(video().EnsureCommandListLocked());
  EXPECT_EQ(video().CurrentCommandList(), nullptr);
}

}  // namespace
}  // namespace pavik::gpu
