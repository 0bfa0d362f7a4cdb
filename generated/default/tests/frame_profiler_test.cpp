/*
 * Checks a profiler that stores up to 64 marks, each a label with the seconds since a start
 * reading. The tests set the fake counter, call Mark and read the object back at raw offsets. The
 * frequency and start must be in place before a mark's seconds mean anything, so the fixture pokes
 * both after construction.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "generated/default/graphics/frame_profiler.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

class FrameProfilerTest : public MainImageTest {
 protected:
  FrameProfilerTest() {
    FakeImport("QueryPerformanceCounter", [this](PPCContext& ctx, uint8_t*) {
      Poke<int64_t>(static_cast<uint32_t>(ctx.r3), counter_);
      ctx.r3 = 1;
    });
    profiler_ = HeapAlloc(sizeof(FrameProfiler));
    Call(sym::FrameProfiler_FrameProfiler, profiler_);
    // The layout follows from the 64 entries: seconds at 24, labels at 24 + 64 * 8 = 536,
    // frequency at 536 + 64 * 4 = 792, start at 800. With 1000 ticks per second, a reading of 2500
    // gives (2500 - 500) / 1000 = 2.0.
    Poke<int64_t>(profiler_ + 792, 1000);
    Poke<int64_t>(profiler_ + 800, 500);
  }
  uint32_t Count() { return Peek<uint32_t>(profiler_ + 16); }

  int64_t counter_ = 0;
  uint32_t profiler_ = 0;
};

TEST_F(FrameProfilerTest, ConstructorSetsOnlyTheTable) {
  EXPECT_EQ(Peek<uint32_t>(profiler_), Addr(sym::FrameProfiler_vtable));
  EXPECT_EQ(Count(), 0u);
}

TEST_F(FrameProfilerTest, MarkRecordsLabelAndSecondsSinceStart) {
  counter_ = 2500;
  Call(sym::FrameProfiler_Mark, profiler_, uint32_t{0xFF00FF00});
  counter_ = 3000;
  Call(sym::FrameProfiler_Mark, profiler_, uint32_t{0xFFFF00FF});
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Peek<uint32_t>(profiler_ + 536), 0xFF00FF00u);
  EXPECT_EQ(Peek<uint32_t>(profiler_ + 540), 0xFFFF00FFu);
  EXPECT_DOUBLE_EQ(Peek<double>(profiler_ + 24), 2.0);
  EXPECT_DOUBLE_EQ(Peek<double>(profiler_ + 32), 2.5);
}

// 1000 minus the smallest int64 does not fit in 64 signed bits. The difference wraps to that
// minimum plus 1000, so the recorded seconds are negative.
TEST_F(FrameProfilerTest, AStartWordFarFromTheCounterWrapsTheDifference) {
  constexpr int64_t kFarStart = std::numeric_limits<int64_t>::min();
  Poke<int64_t>(profiler_ + 800, kFarStart);
  counter_ = 1000;
  Call(sym::FrameProfiler_Mark, profiler_, uint32_t{1});
  EXPECT_EQ(Count(), 1u);
  EXPECT_DOUBLE_EQ(Peek<double>(profiler_ + 24), static_cast<double>(kFarStart + 1000) / 1000);
}

TEST_F(FrameProfilerTest, MarksBeyondSixtyFourChangeNothing) {
  for (uint32_t i = 0; i < 64; ++i) Call(sym::FrameProfiler_Mark, profiler_, i + 1);
  const uint32_t after = Alloc(sizeof(FrameProfiler));
  std::memcpy(base() + after, base() + profiler_, sizeof(FrameProfiler));
  // A changed clock makes a stray write visible. An unchecked 65th mark would put its seconds over
  // the first label at 536 and its label over the frequency at 792.
  counter_ = 99999;
  Call(sym::FrameProfiler_Mark, profiler_, uint32_t{0xABCD});
  EXPECT_EQ(Count(), 64u);
  EXPECT_EQ(std::memcmp(base() + after, base() + profiler_, sizeof(FrameProfiler)), 0);
}

TEST_F(FrameProfilerTest, MarkOnAMissingProfilerIsDropped) {
  Call(sym::FrameProfiler_Mark, uint32_t{0}, uint32_t{1});
  SUCCEED();
}

TEST_F(FrameProfilerTest, DestructionMarksZeroAndFreesOnlyWhenAsked) {
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    const uint32_t profiler = HeapAlloc(sizeof(FrameProfiler));
    Call(sym::FrameProfiler_FrameProfiler, profiler);
    // Destruction records a last mark with label 0. It can be read back only for flags 0, since
    // with 1 the block is gone.
    Call(sym::FrameProfiler_DeletingDestructor, profiler, flags);
    EXPECT_EQ(IsLiveBlock(profiler), flags == 0);
    if (flags == 0) {
      EXPECT_EQ(Peek<uint32_t>(profiler + 16), 1u);
      EXPECT_EQ(Peek<uint32_t>(profiler + 536), 0u);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
