// The fourth character's stage-start state of the mode machine: the quick
// start at a chosen segment, and the normal start's wait for the start gate
// and its 64-frame count.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/tests/game_flow_fixture.h"

namespace orvane::module {
namespace {

// Offsets of the fourth character's block layout.
constexpr uint32_t kSubState = 78, kCountdown = 80, kCourse = 84, kSegment = 88, kChosenSegment = 92;
constexpr uint32_t kLevelFrames = 112, kLevelBase = 116, kGate = 140, kMeterEnable = 300, kQuickStart = 312;
constexpr uint32_t kTopScore = 340, kScoreTables = 368, kScoreTableBytes = 180;
constexpr uint32_t kQuickMark = 4844, kPlayStarted = 5924;
// The play step counts this countdown down by one a frame: the test's
// count of the mode steps run.
constexpr uint32_t kStepCounter = 164;
constexpr uint32_t kStepsBefore = 1000;

class FourthStageStartTest : public GameFlowTest {
 protected:
  FourthStageStartTest() : GameFlowTest(kVostikNormalBuild) {
    Poke<uint16_t>(block_ + 76, 3);
    SetB(kStepCounter, kStepsBefore);
  }
  uint32_t Frame() { return Call<uint32_t>(sym::BeginPlay, block_); }
  uint32_t StepsRun() { return kStepsBefore - B(kStepCounter); }
  uint16_t SubState() { return Peek<uint16_t>(block_ + kSubState); }
};

TEST_F(FourthStageStartTest, TheQuickStartBeginsTheChosenSegmentInOneFrame) {
  SetB(kQuickStart, 1);
  SetB(kCourse, 2);
  SetB(kChosenSegment, 3);
  SetB(kLevelFrames, 77);
  SetB(148, 5);
  SetB(152, 6);
  SetB(132, 1);
  SetWord(sym::LevelTermPlayer0, 9);
  SetWord(sym::LevelTermPlayer1, 9);
  SetB(kScoreTables + kScoreTableBytes * 2, 0x123456);
  SetB(kScoreTables + kScoreTableBytes * 1, 0x999999);
  // The level table's entry course + 4 x segment; its first word counts.
  SetWord(sym::LevelTable, 0xA7, 4 * (2 + 4 * 3));
  SetWord(sym::LevelTable, 0x55, 4 * (2 + 4 * 3) + 1);

  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(SubState(), 0);
  EXPECT_EQ(StatusByte(6), 4);
  EXPECT_EQ(B(kTopScore), 0x123456u);
  EXPECT_EQ(B(kSegment), 3u);
  EXPECT_EQ(B(kMeterEnable), 1u);
  EXPECT_EQ(B(148), 0u);
  EXPECT_EQ(B(152), 0u);
  EXPECT_EQ(B(kLevelFrames), 1u);  // cleared, then the mode step's frame
  EXPECT_EQ(WordAt(sym::LevelTermPlayer0), 0u);
  EXPECT_EQ(WordAt(sym::LevelTermPlayer1), 0u);
  EXPECT_EQ(B(kLevelBase), 0xA7u);
  EXPECT_EQ(WordAt(sym::DifficultyLevel), 0xA7u);
  EXPECT_EQ(StatusByte(10), 0xA7);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], Job(sym::StartSegmentJob, 43, block_, 0x100));
  EXPECT_EQ(B(16), 0x100u);
  EXPECT_EQ(B(128), 1u);
  EXPECT_EQ(B(132), 0u);
  EXPECT_EQ(B(kQuickMark), 1u);
  EXPECT_EQ(B(kPlayStarted), 1u);
  EXPECT_EQ(B(kBlockEntryPresent - 4), 1u);  // the segment's meter entry was loaded
  EXPECT_EQ(StepsRun(), 1u);
  // No one-shot events, and the status panel is left alone.
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StatusPanelBlock) + 24), 0u);
}

// The normal start: a frame of set-up, the wait for the gate (no mode step
// while it is closed), then the count: the 65th frame of the count takes it
// from 0 to -1 and starts play.
TEST_F(FourthStageStartTest, TheNormalStartWaitsForTheGateThenCounts65Frames) {
  SetB(kCourse, 1);
  SetB(kScoreTables + kScoreTableBytes, 0x4242);
  SetB(kGate, 1);
  SetWord(sym::SeedClearWord, 1);
  SetWord(sym::RandomSeed, 99);

  Frame();
  EXPECT_EQ(SubState(), 1);
  EXPECT_EQ(B(kTopScore), 0x4242u);
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(B(kQuickMark), 0u);
  EXPECT_EQ(StepsRun(), 1u);

  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(SubState(), 1);
  EXPECT_EQ(StepsRun(), 1u);

  SetB(kGate, 0);
  SetB(148, 3);
  SetB(152, 3);
  Frame();
  EXPECT_EQ(SubState(), 2);
  EXPECT_EQ(B(kCountdown), 64u);
  EXPECT_EQ(B(kMeterEnable), 1u);
  EXPECT_EQ(B(148), 0u);
  EXPECT_EQ(B(152), 0u);
  EXPECT_EQ(StepsRun(), 2u);

  for (int frame = 0; frame < 64; ++frame) Frame();
  EXPECT_EQ(Mode(), 3);
  EXPECT_EQ(static_cast<int32_t>(B(kCountdown)), 0);
  EXPECT_EQ(B(kPlayStarted), 0u);
  Frame();
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(SubState(), 0);
  EXPECT_EQ(StatusByte(6), 4);
  EXPECT_EQ(B(kPlayStarted), 1u);
  EXPECT_EQ(B(kQuickMark), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0u);
  EXPECT_EQ(StepsRun(), 67u);
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());
}

TEST_F(FourthStageStartTest, TheCountsEndKeepsTheSeedWhileItsCounterIsZero) {
  Poke<uint16_t>(block_ + kSubState, 2);
  SetB(kCountdown, 0);
  SetWord(sym::SeedClearWord, 0);
  SetWord(sym::RandomSeed, 99);
  Frame();
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(WordAt(sym::RandomSeed), 99u);
}

TEST_F(FourthStageStartTest, SubStatesFromThreeOnOnlyRunTheModeStep) {
  Poke<uint16_t>(block_ + kSubState, 3);
  EXPECT_EQ(Frame(), 1u);
  EXPECT_EQ(Mode(), 3);
  EXPECT_EQ(SubState(), 3);
  EXPECT_EQ(StepsRun(), 1u);
}

// The mode machine runs the fourth character's state in its two libraries.
TEST_F(FourthStageStartTest, TheModeMachineRunsIt) {
  SetB(kQuickStart, 1);
  Call<uint32_t>(sym::RunGameFlow);
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(B(kQuickMark), 1u);
}

// Which stage-start state each library registers: the fourth character's
// takes its block as argument and sets its own marks.
class FourthStageStartLibraries : public GameFlowTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FourthStageStartLibraries() : GameFlowTest(*GetParam()) {}
};

TEST_P(FourthStageStartLibraries, OnlyTheFourthCharacterSetsItsMarks) {
  const bool vostik = std::string(GetParam()->library).find("vostik") != std::string::npos;
  ASSERT_NE(ThisImage().RoutineOf(sym::BeginPlay), nullptr);
  if (GetParam() == &kSelaNormalBuild) return;  // its own flow block
  Poke<uint16_t>(block_ + 76, 3);
  SetB(kQuickStart + 4 - GetParam()->late_words_shift, 1);  // the demo word of each layout
  Call<uint32_t>(sym::BeginPlay, block_);
  EXPECT_EQ(Mode(), 4);
  EXPECT_EQ(B(kQuickMark), vostik ? 1u : 0u);
  EXPECT_EQ(B(kPlayStarted), vostik ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FourthStageStartLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
