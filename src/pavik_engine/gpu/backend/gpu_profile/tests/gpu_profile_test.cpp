/*
 * Tests Profile alone, without a GPU: FakeTarget stores the value of a clock as each timestamp,
 * and the tests advance that clock by hand between calls. The usual sequence is BeginFrame, marks,
 * EndFrame and Report, with the exact report text compared at the end. The target's frame index
 * stays 0, so the tests work on the first slot, and Report has to run before that slot can start a
 * new frame.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"

namespace pavik::gpu::gpu_profile {
namespace {

// Frame slots whose timestamps come from a clock the test moves.
class FakeTarget final : public TimestampTarget {
 public:
  uint32_t frame = 0;
  bool open_list = true;
  bool usable = true;
  bool pool_creatable = true;
  uint64_t gpu_time = 1'000'000;
  std::array<std::vector<uint64_t>, 2> written;  // per slot, by query index
  int resets = 0;

  uint32_t CurrentFrame() override { return frame; }
  bool HasOpenCommandList() override { return open_list; }
  bool TimestampsUsable() override { return usable; }
  bool EnsurePool(uint32_t) override { return pool_creatable; }
  // Gives the slot its kQueryCount entries. Before that, at() in WriteTimestamp throws for any
  // index, so a stamp without a reset, or one past index 2047, fails the test.
  void ResetQueries(uint32_t slot) override {
    resets++;
    written[slot].assign(kQueryCount, 0);
  }
  void WriteTimestamp(uint32_t slot, uint32_t index) override { written[slot].at(index) = gpu_time; }
  const uint64_t* FetchResults(uint32_t slot, uint32_t) override { return written[slot].data(); }
};

class GpuProfileTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kSecond = 1'000'000'000;
  Profile profile_;
  FakeTarget target_;
};

TEST_F(GpuProfileTest, LabelsAreInternedOnceAndUnknownOnesReadAsQuestionMarks) {
  EXPECT_EQ(profile_.LabelName(kListEndLabel), "(list end)");
  EXPECT_EQ(profile_.LabelName(kOtherLabel), "other");
  const uint32_t present = profile_.InternString("present and overlays");
  EXPECT_EQ(present, 2u);
  EXPECT_EQ(profile_.InternString("present and overlays"), present);
  EXPECT_EQ(profile_.InternString("resolve"), 3u);
  EXPECT_EQ(profile_.LabelName(99), "?");
}

// One frame is recorded ahead of the loop and 119 inside it. Each has just the start stamp and the
// end mark 10 ms later, so the whole time falls to "other".
TEST_F(GpuProfileTest, AFrameWithoutMarksCountsAsOther) {
  profile_.BeginFrame(target_, 1.0, false);
  EXPECT_TRUE(profile_.active());
  target_.gpu_time += 10'000'000;
  profile_.EndFrame(target_);
  // 120 frames of 10 ms each, reported once a second has passed.
  std::string line;
  for (int i = 0; i < 120; i++) {
    // The last report time starts at 0, so half a second is short of the 1 s interval and the
    // totals build up. The 120th call, at 2 s, is due and covers 120 frames.
    line = profile_.Report(target_, 0, i == 119 ? 2 * kSecond : kSecond / 2, 1.0, false);
    if (i < 119) {
      EXPECT_TRUE(line.empty()) << i;
      profile_.BeginFrame(target_, 1.0, false);
      target_.gpu_time += 10'000'000;
      profile_.EndFrame(target_);
    }
  }
  EXPECT_EQ(line, "GPU profile: 10.000 ms per frame over 120 frames\n   10.000 ms  other");
}

// The stamps fall at 0, 1, 7 and 10 ms after the start, which gives "other" 1 ms, the pass 4 + 2 =
// 6 ms and the resolve 3 ms, listed largest first. The two draws are divided by one frame.
TEST_F(GpuProfileTest, MarksSplitTheFrameAndRepeatsWriteNothing) {
  const uint32_t pass = profile_.InternString("target 1280x720");
  const uint32_t resolve = profile_.InternString("resolve");
  profile_.BeginFrame(target_, 1.0, false);
  target_.gpu_time += 1'000'000;
  profile_.Mark(target_, pass);
  profile_.CountLabelDraw(target_, pass);
  profile_.CountLabelDraw(target_, pass);
  target_.gpu_time += 4'000'000;
  profile_.Mark(target_, pass);  // the same label: no timestamp
  target_.gpu_time += 2'000'000;
  profile_.Mark(target_, resolve);
  target_.gpu_time += 3'000'000;
  profile_.EndFrame(target_);
  EXPECT_EQ(profile_.Report(target_, 0, 5 * kSecond, 1.0, false),
            "GPU profile: 10.000 ms per frame over 1 frames\n    6.000 ms  target 1280x720  (2.0 draws a frame)"
            "\n    3.000 ms  resolve\n    1.000 ms  other");
}

// Two command lists share one slot because no Report comes between them. The intervals are 2 ms,
// the 50 ms gap and 3 ms; the gap begins at an end mark and is skipped, which leaves 5 ms in a
// single frame.
TEST_F(GpuProfileTest, TheGapBetweenTwoCommandListsIsNotCounted) {
  profile_.BeginFrame(target_, 1.0, false);
  target_.gpu_time += 2'000'000;
  profile_.EndFrame(target_);
  target_.gpu_time += 50'000'000;  // the GPU waits between the lists
  profile_.BeginFrame(target_, 1.0, false);
  target_.gpu_time += 3'000'000;
  profile_.EndFrame(target_);
  EXPECT_EQ(profile_.Report(target_, 0, 5 * kSecond, 1.0, false),
            "GPU profile: 5.000 ms per frame over 1 frames\n    5.000 ms  other");
}

TEST_F(GpuProfileTest, UnmeasuredFramesAddNothing) {
  struct Case {
    const char* name;
    double interval;
    bool usable;
    bool pool;
  };
  const Case cases[] = {{"profile off", 0, true, true}, {"no timestamps", 1, false, true}, {"no pool", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh profile for each case keeps state from the previous one out. Report is given 100 s
    // against an interval of 1 s, so an empty text cannot come from a report that is not yet due.
    Profile profile;
    target_.usable = c.usable;
    target_.pool_creatable = c.pool;
    profile.BeginFrame(target_, c.interval, false);
    EXPECT_FALSE(profile.active());
    profile.EndFrame(target_);
    EXPECT_TRUE(profile.Report(target_, 0, 100 * kSecond, 1, false).empty());
  }
}

TEST_F(GpuProfileTest, PerShaderLabelsMeasureOneFrameInFour) {
  int measured = 0;
  for (int i = 0; i < 8; i++) {
    profile_.BeginFrame(target_, 1.0, true);
    measured += profile_.active() ? 1 : 0;
    profile_.EndFrame(target_);
    // Not due at time 0, but it frees the slot. Without this call the next BeginFrame would keep
    // the first frame's decision, and all eight frames would read as measured.
    profile_.Report(target_, 0, 0, 1000.0, true);
  }
  // Decisions 0 and 4 of the eight are the measured ones.
  EXPECT_EQ(measured, 2);
}

// The labels alternate from "b", one microsecond apart, so that each mark is a change of label and
// asks for a timestamp.
TEST_F(GpuProfileTest, MarksBeyondThePoolAreDroppedAndTheEndMarkStillFits) {
  profile_.BeginFrame(target_, 1.0, false);
  for (uint32_t i = 0; i < 3000; i++) {
    target_.gpu_time += 1000;
    profile_.Mark(target_, profile_.InternString(i % 2 ? "a" : "b"));
  }
  target_.gpu_time += 1000;
  profile_.EndFrame(target_);
  const std::string line = profile_.Report(target_, 0, 5 * kSecond, 1.0, false);
  // 2,045 marks get a timestamp after the start mark; the time of the
  // dropped ones goes to the last label that got one, until the end mark.
  EXPECT_EQ(line.substr(0, 46), "GPU profile: 3.001 ms per frame over 1 frames\n");
  // The last mark written is "b" for i = 2044, and the end mark comes 956 us later. With its 1,022
  // earlier intervals "b" has 1,978 us, "a" has 1,022 us, and the first microsecond is "other".
  EXPECT_NE(line.find("\n    1.978 ms  b\n    1.022 ms  a\n"), std::string::npos) << line;
}

}  // namespace
}  // namespace pavik::gpu::gpu_profile
