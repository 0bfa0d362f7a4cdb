/*
 * Checks how a tween turns elapsed frames into steps and how the tween classes turn a step into
 * floats or colours. The timing tests run the real Tween_Update with a class table whose evaluate
 * slot records the requested step, so they see the schedule without any interpolation. The value
 * tests call the evaluate routines directly with a step of their choice, and the last test joins
 * both halves through a real table. Frame step and floor are replaced by host routines, which read
 * or fill members of the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "generated/default/animation/tween.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Filled by position in the tests: {10, 10, 1, 0, 1} is ten steps over a duration of 10, one run,
// easing 0, with linger on.
struct TweenRun {
  uint32_t steps;
  uint32_t duration;
  int32_t loops;
  int32_t easing = 0;
  uint8_t linger = 0;
};

class TweenTest : public MainImageTest {
 protected:
  TweenTest() {
    Poke<float>(Addr(sym::OneFloat), 1.0f);
    // The routine reads frame_step_ when it is called, so a test can change the speed after the
    // fixture is built. The result goes back in f1, the register for floating-point returns.
    RegisterRoutine(ThisImage(), sym::GameApp_GetFrameStep, [this](PPCContext& ctx, uint8_t*) { ctx.f1 = frame_step_; });
    RegisterRoutine(ThisImage(), sym::FloorValue, [this](PPCContext& ctx, uint8_t*) {
      floored_.push_back(float(ctx.f1));
      ctx.f1 = std::floor(float(ctx.f1));
    });
    recording_table_ = Alloc(20);
    // The step arrives in r4, the second argument, after the tween itself in r3.
    const uint32_t evaluate = NewRoutine([this](PPCContext& ctx, uint8_t*) { evaluated_.push_back(uint32_t(ctx.r4)); });
    for (uint32_t slot : {kTaskSlotUpdate, kTweenSlotEvaluate}) {
      Poke<uint32_t>(recording_table_ + 4 * slot, slot == kTaskSlotUpdate ? Addr(sym::Tween_Update) : evaluate);
    }
  }

  // A tween whose evaluation records the steps it is asked for.
  uint32_t NewTween(const TweenRun& run, uint32_t size = sizeof(Tween), uint32_t table = 0) {
    const uint32_t tween = Alloc(size);
    Poke<uint32_t>(tween, table ? table : recording_table_);
    // -1 matches no real step, so step 0 counts as a change and is evaluated on the first update.
    Poke<int32_t>(tween + offsetof(Tween, step), -1);
    Poke<uint32_t>(tween + offsetof(Tween, stepCount), run.steps);
    Poke<uint32_t>(tween + offsetof(Tween, duration), run.duration);
    Poke<int32_t>(tween + offsetof(Tween, loopCount), run.loops);
    Poke<int32_t>(tween + offsetof(Tween, easing), run.easing);
    Poke<uint8_t>(tween + offsetof(Tween, lingerOnEnd), run.linger);
    return tween;
  }
  void Update(uint32_t tween) { Call(sym::Tween_Update, tween); }
  int32_t State(uint32_t tween) { return Peek<int32_t>(tween + offsetof(Task, state)); }
  uint8_t Finished(uint32_t tween) { return Peek<uint8_t>(tween + offsetof(Tween, finished)); }
  // The steps each update evaluates, one list per update.
  std::vector<std::vector<uint32_t>> Updates(uint32_t tween, uint32_t count) {
    std::vector<std::vector<uint32_t>> out;
    for (uint32_t n = 0; n < count; ++n) {
      // Cleared before each update, so an empty inner list means that this update evaluated
      // nothing.
      evaluated_.clear();
      Update(tween);
      out.push_back(evaluated_);
    }
    return out;
  }

  double frame_step_ = 1.0;
  uint32_t recording_table_ = 0;
  std::vector<uint32_t> evaluated_;
  std::vector<float> floored_;
};

using Steps = std::vector<std::vector<uint32_t>>;

TEST_F(TweenTest, OneRunEvaluatesEachStepAndEndsOnTheLast) {
  const uint32_t tween = NewTween({10, 10, 1});
  // The step is elapsed * (steps - 1) / duration, truncated: after one frame 1 * 9 / 10 = 0, after
  // nine 9 * 9 / 10 = 8. Step 9 is reached only when the duration is full.
  EXPECT_EQ(Updates(tween, 9), (Steps{{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}));
  EXPECT_EQ(State(tween), kTaskRunning);
  EXPECT_EQ(Updates(tween, 1), (Steps{{9}})) << "the end value";
  EXPECT_EQ(State(tween), kTaskFinished);
}

TEST_F(TweenTest, RunsLoopAndEnd) {
  struct Case {
    const char* name;
    TweenRun run;
    double frame_step;
    Steps steps;
    int32_t state;
  };
  // Two runs at 5 a frame: 5 * 9 / 10 gives 4, reaching 10 wraps and shows 0, then 4 again, and
  // the last run ends on 9. The eased row agrees with squaring the linear step and dividing by 9:
  // linear steps 3, 4 and 5 give 1, 1 and 2, so the second 1 is not evaluated again. In the last
  // row 65536 * 32768 is 0x80000000, and the duration's bits read as -1 when signed, so the
  // quotient does not fit in 32 bits.
  for (const Case& test : {
           Case{"same eased step evaluates once", {3, 10, 1}, 1, {{0}, {}, {}, {}, {1}, {}, {}, {}, {}, {2}}, kTaskFinished},
           Case{"the frame step is truncated", {3, 4, 1}, 1.75, {{0}, {1}, {}, {2}}, kTaskFinished},
           Case{"two runs", {10, 10, 2}, 5, {{4}, {0}, {4}, {9}}, kTaskFinished},
           Case{"forever (-1) wraps to step 0", {10, 10, -1}, 4, {{3}, {7}, {0}, {5}, {0}, {3}}, kTaskRunning},
           Case{"forever (0) wraps to step 0", {10, 10, 0}, 4, {{3}, {7}, {0}, {5}, {0}, {3}}, kTaskRunning},
           Case{"a long frame passes several runs", {10, 10, -1}, 25, {{0}, {0}, {0}}, kTaskRunning},
           Case{"eased", {10, 10, 1, 1}, 1, {{0}, {}, {}, {1}, {}, {2}, {4}, {5}, {7}, {9}}, kTaskFinished},
           Case{"an overflowing quotient gives step 0", {0x10001, 0xFFFFFFFF, 1}, 32768, {{0}}, kTaskRunning},
       }) {
    SCOPED_TRACE(test.name);
    frame_step_ = test.frame_step;
    const uint32_t tween = NewTween(test.run);
    EXPECT_EQ(Updates(tween, static_cast<uint32_t>(test.steps.size())), test.steps);
    EXPECT_EQ(State(tween), test.state);
  }
}

TEST_F(TweenTest, WrappingKeepsTheLeftOverTimeAndTheEasedStep) {
  frame_step_ = 4;
  const uint32_t tween = NewTween({10, 10, -1});
  Updates(tween, 3);
  // Three frames of 4 make 12, and 12 - 10 leaves 2. The stored step comes from that remainder, 2
  // * 9 / 10 = 1, although the wrapping update itself showed 0.
  EXPECT_EQ(Peek<uint32_t>(tween + offsetof(Tween, elapsed)), 2u);
  EXPECT_EQ(Peek<int32_t>(tween + offsetof(Tween, step)), 1) << "stored, though step 0 was shown";
  EXPECT_EQ(Peek<int32_t>(tween + offsetof(Tween, loopsLeft)), kLoopForever);
}

TEST_F(TweenTest, WithoutDurationTheEndShowsAtOnce) {
  for (uint8_t linger : {0, 1}) {
    SCOPED_TRACE(linger);
    // A duration of 0 cannot be divided by, so the update goes straight to the last step, 9.
    const uint32_t tween = NewTween({10, 0, 1, 0, linger});
    EXPECT_EQ(Updates(tween, 1), (Steps{{9}}));
    EXPECT_EQ(Peek<int32_t>(tween + offsetof(Tween, step)), -1) << "the step is not stored";
    EXPECT_EQ(State(tween), linger ? kTaskRunning : kTaskFinished);
    EXPECT_EQ(Finished(tween), linger);
  }
}

TEST_F(TweenTest, ALingeringTweenStaysOneMoreUpdate) {
  frame_step_ = 10;
  const uint32_t tween = NewTween({10, 10, 1, 0, 1});
  EXPECT_EQ(Updates(tween, 1), (Steps{{9}}));
  EXPECT_EQ(State(tween), kTaskRunning);
  EXPECT_EQ(Finished(tween), 1);
  // The first update showed the end value and set the finished flag. This one just clears the flag
  // and ends the task, so the end value stays up for one more frame.
  EXPECT_EQ(Updates(tween, 1), (Steps{{}})) << "no evaluation";
  EXPECT_EQ(State(tween), kTaskFinished);
  EXPECT_EQ(Finished(tween), 0);
}

TEST_F(TweenTest, RestartStartsTheRunOverWithAFullLoopCount) {
  frame_step_ = 3;
  const uint32_t tween = NewTween({10, 10, 3, 0, 1});
  // Four frames of 3 pass the duration of 10 once, so elapsed time, step and remaining loops have
  // all moved before the restart has to reset them.
  Updates(tween, 4);
  Poke<uint8_t>(tween + offsetof(Tween, finished), 1);
  Poke<int32_t>(tween + offsetof(Task, state), 1);
  Call(sym::Tween_Restart, tween);
  EXPECT_EQ(Peek<uint8_t>(tween + offsetof(Tween, started)), 1);
  EXPECT_EQ(Peek<uint32_t>(tween + offsetof(Tween, elapsed)), 0u);
  EXPECT_EQ(Peek<int32_t>(tween + offsetof(Tween, step)), -1);
  EXPECT_EQ(Peek<int32_t>(tween + offsetof(Tween, loopsLeft)), 3);
  EXPECT_EQ(Finished(tween), 1) << "left as it is";
  EXPECT_EQ(State(tween), 1) << "left as it is";
}

// Start values and end values whose weighted sums round differently when the
// start's product is fused into the sum.
const float kStarts[] = {-3.7f, 12.9f, 0.33f, 0.1f};
const float kEnds[] = {5.3f, -1.1f, 100.01f, 0.7f};

TEST_F(TweenTest, FloatTweensWeightStartAndEndWithTheirRoundings) {
  struct Case {
    const char* name;
    CodeSymbol evaluate;
    uint32_t count;
    bool fused;
  };
  for (const Case& test : {Case{"one float", sym::FloatTween1_Evaluate, 1, true},
                           Case{"two floats", sym::FloatTween2_Evaluate, 2, false},
                           Case{"three floats", sym::FloatTween3_Evaluate, 3, false},
                           Case{"four floats", sym::FloatTween4_Evaluate, 4, true}}) {
    SCOPED_TRACE(test.name);
    const uint32_t tween = NewTween({10, 10, 1}, sizeof(Tween) + 12 * test.count);
    // The values follow the common tween header as three arrays of count floats: current, start,
    // end. That accounts for the extra 12 * count bytes.
    const uint32_t current = tween + sizeof(Tween);
    const uint32_t start = current + 4 * test.count;
    const uint32_t end = start + 4 * test.count;
    for (uint32_t k = 0; k < test.count; ++k) {
      Poke<float>(start + 4 * k, kStarts[k]);
      Poke<float>(end + 4 * k, kEnds[k]);
    }
    Call(test.evaluate, tween, 4u);
    const float t = 4.0f / 9.0f;
    const float w = 1.0f - t;
    for (uint32_t k = 0; k < test.count; ++k) {
      // t * end is rounded in both forms. The fused form adds the start's product unrounded, the
      // other rounds it first, so the last bit can differ. One and four floats use the fused form,
      // two and three do not, and the comparison is exact.
      const float expected = test.fused ? FusedMulAdd(kStarts[k], w, t * kEnds[k]) : t * kEnds[k] + w * kStarts[k];
      EXPECT_EQ(Peek<float>(current + 4 * k), expected) << k;
    }
    Poke<uint32_t>(end, 0x7FA00001);  // the last step copies the bits
    Call(test.evaluate, tween, 9u);
    // Compares bytes because the planted end value is a signalling NaN: it equals nothing as a
    // float, and arithmetic would change its bits.
    EXPECT_EQ(std::memcmp(base() + current, base() + end, 4 * test.count), 0);
  }
}

TEST_F(TweenTest, TwoFloatsMeetHalfWay) {
  const uint32_t tween = NewTween({3, 10, 1}, sizeof(FloatTween2));
  const float values[] = {0, 0, 0, 10, 10, 0};  // current, start, end
  for (uint32_t i = 0; i < 6; ++i) Poke<float>(tween + offsetof(FloatTween2, current) + 4 * i, values[i]);
  Call(sym::FloatTween2_Evaluate, tween, 1u);
  EXPECT_EQ(Peek<float>(tween + offsetof(FloatTween2, current)), 5);
  EXPECT_EQ(Peek<float>(tween + offsetof(FloatTween2, current) + 4), 5);
  Call(sym::FloatTween2_Evaluate, tween, 2u);
  EXPECT_EQ(Peek<float>(tween + offsetof(FloatTween2, current)), 10);
  EXPECT_EQ(Peek<float>(tween + offsetof(FloatTween2, current) + 4), 0);
}

TEST_F(TweenTest, ColourChannelsMoveApart) {
  struct Case {
    const char* name;
    uint32_t from, to, step, expected;
  };
  // Channels from bit 0: 254, 64, 254, 128.
  const uint32_t end = 0x80FE40FE;
  // Half of 254, 64, 254 and 128 is 127, 32, 127 and 64, which packs to 0x407F207F in both
  // directions.
  for (const Case& test : {Case{"half way", 0, end, 1, 0x407F207F}, Case{"the end exactly", 0, end, 2, end},
                           Case{"back down", end, 0, 1, 0x407F207F}, Case{"the start", 0x01020304, end, 0, 0x01020304}}) {
    SCOPED_TRACE(test.name);
    const uint32_t tween = NewTween({3, 10, 1}, sizeof(ColourTween));
    Poke<uint32_t>(tween + offsetof(ColourTween, start), test.from);
    Poke<uint32_t>(tween + offsetof(ColourTween, end), test.to);
    floored_.clear();
    Call(sym::ColourTween_Evaluate, tween, test.step);
    EXPECT_EQ(Peek<uint32_t>(tween + offsetof(ColourTween, current)), test.expected);
    // The last step copies the end colour without any arithmetic, so no floor is called. The other
    // steps floor all four channels, step 0 included.
    EXPECT_EQ(floored_.size(), test.step == 2 ? 0u : 4u) << "each channel is floored";
  }
}

TEST_F(TweenTest, ColourChannelsAreNotClamped) {
  // Adds 256 to each floored channel to push it past its byte. The lowest becomes 127 + 256 =
  // 0x17F and the others 0x100. Shifted into place they give 0x0101017F, with the top channel's
  // excess lost beyond bit 31.
  RegisterRoutine(ThisImage(), sym::FloorValue, [](PPCContext& ctx, uint8_t*) { ctx.f1 = std::floor(ctx.f1) + 256; });
  const uint32_t tween = NewTween({3, 10, 1}, sizeof(ColourTween));
  Poke<uint32_t>(tween + offsetof(ColourTween, end), 0x000000FE);
  Call(sym::ColourTween_Evaluate, tween, 1u);
  EXPECT_EQ(Peek<uint32_t>(tween + offsetof(ColourTween, current)), 0x0101017Fu) << "each channel carries into the next";
}

TEST_F(TweenTest, AnUpdateEvaluatesThroughTheClassTable) {
  const uint32_t table = Alloc(20);
  // Only the evaluate slot is filled, as Update is called by its symbol. With a duration of 0 it
  // goes straight to the last step, which copies the end value.
  Poke<uint32_t>(table + 4 * kTweenSlotEvaluate, Addr(sym::FloatTween1_Evaluate));
  const uint32_t tween = NewTween({2, 0, 1}, sizeof(FloatTween1), table);
  Poke<float>(tween + offsetof(FloatTween1, end), 42.5f);
  Update(tween);
  EXPECT_EQ(Peek<float>(tween + offsetof(FloatTween1, current)), 42.5f);
  EXPECT_THAT(evaluated_, IsEmpty());
}

}  // namespace
}  // namespace orvane::main_image
