// The three-pattern unit's part motions under the module's own task tick:
// each motion's record, start and end states, end pose and settled words,
// the pace of one pose step every second frame, and the end at once when
// another routine changes the record's state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kParts = 0x7654, kPartSize = 88;
constexpr uint32_t kPose = 0, kWord48 = 48, kWord52 = 52, kState = 68, kOut = 76;

class TrioPartMotionTest : public ModuleTest {
 protected:
  TrioPartMotionTest() {
    owner_ = Addr(sym::ObjectTable) + 2 * 2336;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(kParts + 14 * kPartSize);
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
  }
  uint32_t Record(uint32_t k) { return work_ + kParts + kPartSize * k; }
  int32_t Word(uint32_t k, uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(Record(k) + offset)); }
  void SetWord(uint32_t k, uint32_t offset, int32_t v) { Poke<uint32_t>(Record(k) + offset, static_cast<uint32_t>(v)); }
  uint32_t Start(CodeSymbol motion) { return Call<uint32_t>(sym::StartTask20, manager_, Addr(motion), 0u); }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  void Frame() { Call(sym::RunTasks, owner_, manager_); }
  // Frames until the task has ended (the starter's frame counted), at most
  // `limit`.
  int RunToEnd(uint32_t handle, int limit = 64) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!Running(handle)) return frame;
    }
    return -1;
  }

  uint32_t owner_ = 0, work_ = 0, manager_ = 0;
};

struct MotionCase {
  std::string name;
  CodeSymbol motion;
  uint32_t record;
  int32_t start_pose;
  int32_t run_state;  // the state the starter sets
  int steps;          // pose steps until the end, at least 2
  int32_t end_pose, end_state;
  int32_t word_48, word_52, out;  // the words after the end (7 where untouched)
};

class TrioPartMotionCaseTest : public TrioPartMotionTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(TrioPartMotionCaseTest, StepsThePoseEverySecondFrameToItsEnd) {
  const MotionCase& m = GetParam();
  for (uint32_t offset : {kWord48, kWord52, kOut}) SetWord(m.record, offset, 7);
  SetWord(m.record, kPose, m.start_pose);
  const uint32_t handle = Start(m.motion);
  Frame();  // the starter
  EXPECT_EQ(Word(m.record, kState), m.run_state);
  Frame();
  EXPECT_EQ(Word(m.record, kPose), m.start_pose);
  Frame();
  EXPECT_EQ(Word(m.record, kPose), m.start_pose + (m.end_pose > m.start_pose ? 1 : -1));
  // One step on every second run of the step after the starter's frame.
  EXPECT_EQ(RunToEnd(handle) + 3, 1 + 2 * m.steps);
  EXPECT_EQ(Word(m.record, kPose), m.end_pose);
  EXPECT_EQ(Word(m.record, kState), m.end_state);
  EXPECT_EQ(Word(m.record, kWord48), m.word_48);
  EXPECT_EQ(Word(m.record, kWord52), m.word_52);
  EXPECT_EQ(Word(m.record, kOut), m.out);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, TrioPartMotionCaseTest,
    ::testing::Values(MotionCase{"A0", sym::PartMotionA0, 0, 0, 1, 10, 10, 3, 256, 7, 1},
                      MotionCase{"A1", sym::PartMotionA1, 1, 4, 1, 6, 10, 3, 256, 7, 1},
                      MotionCase{"A2", sym::PartMotionA2, 2, 3, 1, 4, 0, 1, 7, 7, 7},
                      MotionCase{"A3", sym::PartMotionA3, 3, 7, 1, 3, 10, 1, 7, 7, 7},
                      MotionCase{"A12", sym::PartMotionA12, 12, 8, 1, 3, 11, 1, 7, 7, 7},
                      MotionCase{"A13", sym::PartMotionA13, 13, 9, 1, 2, 11, 1, 7, 7, 7},
                      MotionCase{"B0", sym::PartMotionB0, 0, 10, 2, 10, 0, 0, 256, 256, 1},
                      MotionCase{"B1", sym::PartMotionB1, 1, 3, 2, 3, 0, 0, 256, 256, 1},
                      MotionCase{"B2", sym::PartMotionB2, 2, 4, 2, 3, 7, 0, 7, 7, 7},
                      MotionCase{"B3", sym::PartMotionB3, 3, 3, 2, 3, 0, 0, 7, 7, 7},
                      MotionCase{"B12", sym::PartMotionB12, 12, 2, 2, 2, 0, 0, 7, 7, 7},
                      MotionCase{"B13", sym::PartMotionB13, 13, 5, 2, 5, 0, 0, 7, 7, 7}),
    [](const auto& info) { return info.param.name; });

// Another routine takes the part back while it goes out: the motion ends on
// its next run and leaves the pose and the record's words as they are.
TEST_F(TrioPartMotionTest, EndsAtOnceWhenTheStateChanges) {
  SetWord(0, kPose, 0);
  SetWord(0, kWord48, 7);
  const uint32_t handle = Start(sym::PartMotionA0);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Word(0, kPose), 2);
  SetWord(0, kState, 2);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Word(0, kPose), 2);
  EXPECT_EQ(Word(0, kState), 2);
  EXPECT_EQ(Word(0, kWord48), 7);
}

// A pose already past the end stops on the first step, held at the end.
TEST_F(TrioPartMotionTest, PosePastTheEndIsHeldAtTheEnd) {
  SetWord(3, kPose, 14);
  const uint32_t handle = Start(sym::PartMotionA3);
  EXPECT_EQ(RunToEnd(handle), 3);
  EXPECT_EQ(Word(3, kPose), 10);
}

}  // namespace
}  // namespace orvane::module
