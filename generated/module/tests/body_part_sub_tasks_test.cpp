// The composite enemies' sub-tasks of the pool of 20 under the module's own
// task tick: the overlay's fade from full with its task resumed and
// suspended again, and the body animation element's two sequences (their
// pace, end frames, modes and sound, and their end when the mode changes).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFade = 1468, kFrame = 9064, kMode = 9064 + 68, kSoundChoice = 9896;

class BodyPartSubTaskTest : public ModuleTest {
 protected:
  BodyPartSubTaskTest() {
    owner_ = Addr(sym::ObjectTable) + 2 * 2336;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(10240);
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    for (CodeSymbol s : {sym::ResumeType1a8OverlayTask, sym::SuspendType1a8OverlayTask, sym::PushSoundCommand})
      RegisterRoutine(ThisImage(), s);
  }
  int32_t Word(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(work_ + offset)); }
  void SetWord(uint32_t offset, int32_t v) { Poke<uint32_t>(work_ + offset, static_cast<uint32_t>(v)); }
  uint32_t Start(CodeSymbol task) { return Call<uint32_t>(sym::StartTask20, manager_, Addr(task), 0u); }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle) != 0; }
  void Frame() { Call(sym::RunTasks, owner_, manager_); }
  int RunToEnd(uint32_t handle) {
    for (int frame = 1; frame <= 64; ++frame) {
      Frame();
      if (!Running(handle)) return frame;
    }
    return -1;
  }

  uint32_t owner_ = 0, work_ = 0, manager_ = 0;
};

// From 255 the level reads 247, ... 7 and is 0 on the fade's 32nd frame,
// the starter's frame before them.
TEST_F(BodyPartSubTaskTest, OverlayFadesFromFullAndIsSuspendedAtZero) {
  SetWord(kFade, 3);
  const uint32_t handle = Start(sym::StartFadeFromFull);
  Frame();
  EXPECT_EQ(Word(kFade), 255);
  ASSERT_EQ(CallsOf(sym::ResumeType1a8OverlayTask).size(), 1u);
  EXPECT_EQ(CallsOf(sym::ResumeType1a8OverlayTask)[0].r[0], manager_);
  Frame();
  EXPECT_EQ(Word(kFade), 247);
  EXPECT_EQ(RunToEnd(handle), 31);
  EXPECT_EQ(Word(kFade), 0);
  ASSERT_EQ(CallsOf(sym::SuspendType1a8OverlayTask).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SuspendType1a8OverlayTask)[0].r[0], manager_);
}

struct SequenceCase {
  std::string name;
  CodeSymbol starter;
  int32_t mode_before, frame_before, choice;
  int32_t run_mode, first_frame;  // the mode it sets and the frame it starts from
  int frames;                     // frames until the end, the starter's included
  int32_t end_mode;
  int sound;  // the sound command's second byte, 0 for none
};

class BodyAnimationTest : public BodyPartSubTaskTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(BodyAnimationTest, RunsTheFrameWordUpEverySecondFrameThenSetsItsNextMode) {
  const SequenceCase& k = GetParam();
  SetWord(kMode, k.mode_before);
  SetWord(kFrame, k.frame_before);
  SetWord(kSoundChoice, k.choice);
  const uint32_t handle = Start(k.starter);
  Frame();
  EXPECT_EQ(Word(kMode), k.run_mode);
  EXPECT_EQ(Word(kFrame), k.first_frame);
  Frame();
  EXPECT_EQ(Word(kFrame), k.first_frame);
  Frame();
  EXPECT_EQ(Word(kFrame), k.first_frame + 1);
  EXPECT_EQ(RunToEnd(handle) + 3, k.frames);
  EXPECT_EQ(Word(kFrame), 0);
  EXPECT_EQ(Word(kMode), k.end_mode);
  const auto sounds = CallsOf(sym::PushSoundCommand);
  ASSERT_EQ(sounds.size(), k.sound ? 1u : 0u);
  if (k.sound) {
    EXPECT_EQ(sounds[0].r[0], 6u);
    EXPECT_EQ(sounds[0].r[1], static_cast<uint32_t>(k.sound));
    EXPECT_EQ(sounds[0].r[2], 125u);
    EXPECT_EQ(sounds[0].r[3], 254u);
  }
}

// The opening runs frames 1 to 7 and ends on passing 7; the closing ends on
// passing 3. A sequence started in its own mode goes on from the frame the
// element has.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BodyAnimationTest,
    ::testing::Values(SequenceCase{"OpeningFromRest", sym::StartBodyAnimationTask1, 0, 5, 0, 1, 0, 17, 2, 216},
                      SequenceCase{"OpeningOtherSound", sym::StartBodyAnimationTask1, 2, 5, 1, 1, 0, 17, 2, 215},
                      SequenceCase{"OpeningNoSound", sym::StartBodyAnimationTask1, 0, 0, 2, 1, 0, 17, 2, 0},
                      SequenceCase{"OpeningGoesOn", sym::StartBodyAnimationTask1, 1, 4, 0, 1, 4, 9, 2, 216},
                      SequenceCase{"Closing", sym::StartBodyAnimationTask3, 2, 6, 0, 3, 0, 9, 0, 0},
                      SequenceCase{"ClosingGoesOn", sym::StartBodyAnimationTask3, 3, 2, 1, 3, 2, 5, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(BodyPartSubTaskTest, AnimationEndsAtOnceWhenTheModeChanges) {
  SetWord(kMode, 0);
  const uint32_t handle = Start(sym::StartBodyAnimationTask1);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Word(kFrame), 2);
  SetWord(kMode, 4);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Word(kFrame), 2);
  EXPECT_EQ(Word(kMode), 4);
}

}  // namespace
}  // namespace orvane::module
