// The second character's stage-segment set-up: leaving the section where
// play began in play mode 2 raises that section's one-shot event when its
// counts are low enough, before the deferred events are released.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/stage_change_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kId = 0x77;
constexpr uint32_t kCounters = 1852;  // five section counter bytes (the second character's layout)
// The block words the set-up clears in that layout (the word the stage
// change raises as a table set starts, and the segment restart word), and
// the word where a layout 4 bytes below the base one would have the first.
constexpr uint32_t kTableSetStarted = 5980;
constexpr uint32_t kSegmentRestart = 5812;
constexpr uint32_t kNotAStageWord = 5992;

struct SectionCase {
  const char* name;
  uint32_t mode;
  int32_t begun, started;
  uint8_t counters[5];
  uint32_t enabled, count, hold;
  int32_t fired;     // the event raised, -1 none
  int32_t deferred;  // the event deferred, -1 none
  bool released;
};

const SectionCase kSectionCases[] = {
    {"RestartInTheSectionPlayBegan", 2, 2, 2, {0, 0, 0, 0, 0}, 1, 64, 0, -1, -1, false},
    {"SectionTwoWithFourCounts", 2, 2, 3, {9, 2, 2, 9, 9}, 1, 64, 0, 46, -1, true},
    {"SectionTwoWithFiveCounts", 2, 2, 3, {0, 2, 3, 0, 0}, 1, 64, 0, -1, -1, true},
    {"SectionZeroUntouched", 2, 0, 1, {0, 9, 9, 9, 9}, 1, 64, 0, 45, -1, true},
    {"SectionZeroCounted", 2, 0, 1, {1, 0, 0, 0, 0}, 1, 64, 0, -1, -1, true},
    {"SectionFourWithSixCounts", 2, 4, 5, {9, 9, 9, 3, 3}, 1, 64, 0, 47, -1, true},
    {"SectionFourWithSevenCounts", 2, 4, 5, {0, 0, 0, 3, 4}, 1, 64, 0, -1, -1, true},
    {"CountsSummedWithoutWrapping", 2, 4, 5, {0, 0, 0, 250, 10}, 1, 64, 0, -1, -1, true},
    {"SectionOne", 2, 1, 2, {0, 0, 0, 0, 0}, 1, 64, 0, -1, -1, true},
    {"SectionThree", 2, 3, 4, {0, 0, 0, 0, 0}, 1, 64, 0, -1, -1, true},
    {"PlayModeOne", 1, 2, 3, {0, 0, 0, 0, 0}, 1, 64, 0, -1, -1, true},
    {"EventsDisabled", 2, 2, 3, {0, 0, 0, 0, 0}, 0, 64, 0, -1, -1, true},
    {"TooFewEventsCounted", 2, 2, 3, {0, 0, 0, 0, 0}, 1, 46, 0, -1, -1, true},
    {"HeldEventIsDeferred", 2, 2, 3, {0, 0, 0, 0, 0}, 1, 64, 5, -1, 46, true},
};

class SectionEventsTest : public stage_change_test::StageChangeTest, public ::testing::WithParamInterface<SectionCase> {
 protected:
  SectionEventsTest() : StageChangeTest(kTamoNormalBuild) { ListEventNodes(kId, kId + 1); }
  bool Fired(uint32_t n) { return (Peek<uint8_t>(Addr(sym::OneShotDoneBits) + n / 8) >> (n % 8) & 1) != 0; }
};

TEST_P(SectionEventsTest, LeavingTheSectionPlayBeganRaisesItsEvent) {
  const SectionCase& k = GetParam();
  Block()->mode = k.mode;
  Block()->stage = k.begun;
  Block()->stage_segment = k.started;
  Block()->flow_word_136 = 7;
  for (const uint32_t word : {kTableSetStarted, kSegmentRestart, kNotAStageWord}) Poke<uint32_t>(block_ + word, 1);
  for (uint32_t i = 0; i < 5; ++i) Poke<uint8_t>(block_ + kCounters + i, k.counters[i]);
  SetWord(sym::OneShotEnabled, k.enabled);
  SetWord(sym::OneShotCount, k.count);
  for (const uint32_t n : {45u, 46u, 47u}) SetWord(sym::OneShotKeys, k.hold, 2 * n);

  Call(sym::StageTransitionSetup, kId, block_);

  for (const uint32_t n : {45u, 46u, 47u}) {
    EXPECT_EQ(Fired(n), k.fired == static_cast<int32_t>(n)) << n;
    EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * n + 1), k.deferred == static_cast<int32_t>(n) ? 1u : 0u) << n;
  }
  const auto releases = CallsOf(sym::SignalKeyedEvents);
  ASSERT_EQ(releases.size(), k.released ? 1u : 0u);
  if (k.released) {
    EXPECT_EQ(releases[0].r[0], 1u);
  }
  EXPECT_EQ(Peek<uint32_t>(block_ + kTableSetStarted), 0u);
  EXPECT_EQ(Peek<uint32_t>(block_ + kSegmentRestart), 0u);
  EXPECT_EQ(Peek<uint32_t>(block_ + kNotAStageWord), 1u);
  // The freeze word is cleared only on leaving the section.
  EXPECT_EQ(Block()->flow_word_136.get(), k.begun == k.started ? 7u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionEventsTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The event is raised before the deferred events are released (a deferred
// event 46 of an earlier hold goes out with them).
class SectionEventOrderTest : public stage_change_test::StageChangeTest {
 protected:
  SectionEventOrderTest() : StageChangeTest(kTamoRuzareraBuild) { ListEventNodes(kId, kId + 1); }
};

TEST_F(SectionEventOrderTest, TheSectionEventComesBeforeTheRelease) {
  RegisterRoutine(ThisImage(), sym::ArmOneShotEvent);
  Block()->mode = 2;
  Block()->stage = 0;
  Block()->stage_segment = 1;
  Call(sym::StageTransitionSetup, kId, block_);
  const std::vector<uint32_t> order = CalledAddresses();
  std::vector<uint32_t> mine;
  for (const uint32_t a : order) {
    if (a == Addr(sym::ArmOneShotEvent) || a == Addr(sym::SignalKeyedEvents)) mine.push_back(a);
  }
  EXPECT_EQ(mine, (std::vector<uint32_t>{Addr(sym::ArmOneShotEvent), Addr(sym::SignalKeyedEvents)}));
  EXPECT_EQ(CallsOf(sym::ArmOneShotEvent)[0].r[0], 45u);
}

}  // namespace
}  // namespace orvane::module
