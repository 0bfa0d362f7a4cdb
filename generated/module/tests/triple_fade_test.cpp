/*
 * Steps the triple fade task one run at a time and checks the words it leaves in the work area and
 * the channel routines it calls. The tests start it through StartFade, drive it with RunTask,
 * whose result 0 marks the end, and overwrite levels between runs to reach one case at a time. A
 * second, parameterised suite uses up the task memory first and shows that the listed routines
 * then end on their first run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/core_sub_task_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets in the work area of arrays with one word for each of three channels. They lie back
// to back, 26028 + 12 = 26040 and 26040 + 12 = 26052, so Level(3) would read a colour.
constexpr uint32_t kLevels = 26028, kColours = 26040, kSizes = 26052;

class TripleFadeTest : public CoreSubTaskTest {
 protected:
  // A task at the triple fade with the cleared block its starter leaves.
  uint32_t StartFade() {
    const uint32_t handle = Start(sym::TripleFadeWorker);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 8u);
    Poke<uint32_t>(block, 0);
    // A worker that took the second word for zero without setting it would find 0x55 here.
    Poke<uint32_t>(block + 4, 0x55);
    return handle;
  }
  int32_t Level(uint32_t i) { return Work(kLevels + 4 * i); }
  int32_t Size(uint32_t i) { return Work(kSizes + 4 * i); }
  // The channel number is argument 2 of StartFadeChannel but argument 1 of StopFadeChannel, so the
  // caller has to name the place.
  std::vector<uint64_t> Channels(CodeSymbol routine, int argument) {
    std::vector<uint64_t> out;
    for (const auto& call : CallsOf(routine)) out.push_back(call.r[argument]);
    return out;
  }
};

TEST_F(TripleFadeTest, LightsThreeChannelsTwoRunsApartAndEndsWhenAllAreDark) {
  const uint32_t handle = StartFade();
  std::vector<int> lit;
  int ended = 0;
  // The 60 only bounds a task that does not end; otherwise the loop stops after the run that
  // returns 0.
  for (int run = 1; run <= 60 && ended == 0; ++run) {
    const size_t before = CallsOf(sym::StartFadeChannel).size();
    if (RunTask(handle) == 0) ended = run;
    if (CallsOf(sym::StartFadeChannel).size() != before) lit.push_back(run);
    if (run == 1) {
      EXPECT_EQ(Level(0), 199);
      EXPECT_EQ(Work(kColours), 0x808080);
      EXPECT_EQ(Size(0), 33);
    }
  }
  EXPECT_EQ(lit, (std::vector<int>{1, 3, 5}));
  // Channel 2 is lit on run 5 and goes dark on its 35th run, run 5 itself included, so the end
  // falls on 5 + 35 - 1 = 39.
  EXPECT_EQ(ended, 39);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Channels(sym::StartFadeChannel, 2), (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(CallsOf(sym::StartFadeChannel)[0].r[1], work_);
  // Channel 0 goes dark on its 26th run, channel 1 on its 30th, channel 2 on its 35th.
  EXPECT_EQ(Channels(sym::StopFadeChannel, 1), (std::vector<uint64_t>{0, 1, 2}));
  // A size is 33 after the channel's first run and gains 1 with each further run until it is dark:
  // 32 + 26 = 58, 32 + 30 = 62, 32 + 35 = 67.
  EXPECT_EQ(Size(0), 58);
  EXPECT_EQ(Size(1), 62);
  EXPECT_EQ(Size(2), 67);
}

TEST_F(TripleFadeTest, ALowLevelGoesDarkOnTheNextRun) {
  const uint32_t handle = StartFade();
  RunTask(handle);
  SetWork(kLevels, 8);
  RunTask(handle);
  EXPECT_EQ(Level(0), 0);
  // Channel 1 is not lit before run 3, so on run 2 only channel 0 can be stopped.
  EXPECT_EQ(Channels(sym::StopFadeChannel, 1), (std::vector<uint64_t>{0}));
}

TEST_F(TripleFadeTest, EndsAtOnceWhenTheLitChannelsWereDarkenedBeforeTheNextLights) {
  const uint32_t handle = StartFade();
  RunTask(handle);
  // The next light is due on run 3. Run 2 therefore finds no channel lit and ends the task,
  // although two channels never had their turn.
  SetWork(kLevels, 0);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_EQ(CallsOf(sym::StartFadeChannel).size(), 1u);
  EXPECT_EQ(Level(1), 0);
}

TEST_F(TripleFadeTest, AsksForThePatternOnEveryFourthFrameWhileTheFirstChannelShines) {
  SetWord(sym::EffectPatternAddresses, 0x7777, 7);
  const uint32_t handle = StartFade();
  struct Row {
    uint32_t frame;
    int32_t level;  // of channel 0 before the run
    bool asks;
  };
  RunTask(handle);
  for (const Row& row : {Row{5, 100, false}, Row{8, 100, true}, Row{12, 0, false}}) {
    // Both request words are cleared for each row, or the request of the row before would be read
    // as this one's.
    SetWord(sym::EffectPatternRequest, 0);
    SetWord(sym::EffectPatternRequest, 0, 4);
    SetWord(sym::StageFrameCounter, row.frame);
    SetWork(kLevels, row.level);
    // Channel 1 keeps the task alive in the last row. Frame 12 is a multiple of 4, so the missing
    // request there comes from channel 0 being dark.
    SetWork(kLevels + 4, 100);
    RunTask(handle);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest), row.asks ? 7u : 0u) << row.frame;
    EXPECT_EQ(WordAt(sym::EffectPatternRequest, 4), row.asks ? 0x7777u : 0u) << row.frame;
  }
}

// Every starter and worker without a block of task memory ends its task
// and writes nothing.
struct NoMemoryCase {
  // Becomes part of the gtest name, so it must be unique in the list and hold only letters, digits
  // and underscores.
  const char* name;
  CodeSymbol routine;
};

class NoTaskMemoryTest : public CoreSubTaskTest, public ::testing::WithParamInterface<NoMemoryCase> {};

TEST_P(NoTaskMemoryTest, EndsWithoutWriting) {
  // The fill comes first, as it would overwrite the two pointers stored next at 0 and 24.
  for (uint32_t offset = 0; offset < kWorkSize; offset += 4) Poke<uint32_t>(work_ + offset, 0x01010101);
  Poke<uint32_t>(work_, object_);
  Poke<uint32_t>(work_ + 24, manager_);
  // Must come before the run, in which the routine asks for its block. The task itself can still
  // be started, as the handle check shows.
  FillTaskMemory();
  const uint32_t handle = Start(GetParam().routine, {0});
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
  // Starts at 28 to pass over the two pointers at 0 and 24, which do not hold the fill.
  for (uint32_t offset = 28; offset < kWorkSize; offset += 4) {
    ASSERT_EQ(Peek<uint32_t>(work_ + offset), 0x01010101u) << offset;
  }
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  EXPECT_TRUE(CallsOf(sym::StartFadeChannel).empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, NoTaskMemoryTest,
                         ::testing::Values(NoMemoryCase{"ElementStepStarterA", sym::ElementStepStarterA},
                                           NoMemoryCase{"ElementStepWorkerC", sym::ElementStepWorkerC},
                                           NoMemoryCase{"ElementBurstStarterB", sym::ElementBurstStarterB},
                                           NoMemoryCase{"ElementBurstWorkerA", sym::ElementBurstWorkerA},
                                           NoMemoryCase{"PartStepStarterA", sym::PartStepStarterA},
                                           NoMemoryCase{"PartStepStarterK", sym::PartStepStarterK},
                                           NoMemoryCase{"PartStepStarterG", sym::PartStepStarterG},
                                           NoMemoryCase{"PartStepWorkerI", sym::PartStepWorkerI},
                                           NoMemoryCase{"PartStepWorkerH", sym::PartStepWorkerH},
                                           NoMemoryCase{"LevelRampStarterB", sym::LevelRampStarterB},
                                           NoMemoryCase{"LevelRampUpWorkerB", sym::LevelRampUpWorkerB},
                                           NoMemoryCase{"StartSpinRampA", sym::StartSpinRampA},
                                           NoMemoryCase{"SpinRampDownWorkerA", sym::SpinRampDownWorkerA},
                                           NoMemoryCase{"StartPartModeAnimF", sym::StartPartModeAnimF},
                                           NoMemoryCase{"StartPieceRunToState7", sym::StartPieceRunToState7},
                                           NoMemoryCase{"Element19RunTo5", sym::Element19RunTo5},
                                           NoMemoryCase{"TwinBurstStarterC", sym::TwinBurstStarterC},
                                           NoMemoryCase{"TwinBurstWorkerB", sym::TwinBurstWorkerB},
                                           NoMemoryCase{"TripleFadeWorker", sym::TripleFadeWorker}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
