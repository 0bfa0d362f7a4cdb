/*
 * Checks the routines that add to, lower and reset a player's tallies, and those that fill the
 * gauge and its countdown. Each test writes words straight into the fixture's record at known
 * offsets, calls a routine by symbol on that record, then reads the same words and the reported
 * events back. The record is shared by all rows of a table, so a row has to set every word its
 * result depends on. The last suite repeats a gauge charge and a life gain for each library,
 * taking the offsets from its build descriptor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/player_score_fixture.h"

namespace orvane::module {
namespace {


class PlayerTalliesTest : public PlayerRecordTest {};

TEST_F(PlayerTalliesTest, TheCoursesAddTheirStepsAndClampToTheirLimits) {
  struct Case {
    CodeSymbol routine;
    // Any nonzero flag counts as set: 9 doubles the step just as 1 does, so kind 1 of course 0
    // adds 4 instead of 2. Kinds 2 and 3 of course 1 ignore it and still count one.
    uint32_t kind, flag;
    int32_t value, total;
    int32_t count_step, value_after, total_after;
    EventList events;
  };
  // Events mark a crossing, not a level: in course 0 a total going from 29995 to 30005 reports 22,
  // but 30005 to 30015 reports nothing. In course 1 the value triggers them instead, and 9990 + 20
  // is stored as 9999 and reports 28.
  const Case cases[] = {
      {sym::AddTallyCourse0, 0, 0, 10, 10, 1, 11, 11, {}},
      {sym::AddTallyCourse0, 1, 9, 10, 10, 2, 14, 14, {}},
      {sym::AddTallyCourse0, 2, 0, 10, 10, 1, 15, 15, {}},
      {sym::AddTallyCourse0, 3, 1, 9990, 100, 2, 9999, 120, {}},
      {sym::AddTallyCourse0, 3, 0, 10, 29995, 1, 20, 30005, {22}},
      {sym::AddTallyCourse0, 3, 0, 10, 30005, 1, 20, 30015, {}},
      {sym::AddTallyCourse0, 3, 1, 10, 99990, 2, 30, 99999, {}},
      {sym::AddTallyCourse1, 0, 1, 10, 10, 2, 14, 14, {}},
      {sym::AddTallyCourse1, 1, 0, 10, 10, 1, 15, 15, {}},
      {sym::AddTallyCourse1, 2, 1, 10, 10, 1, 20, 20, {}},
      {sym::AddTallyCourse1, 2, 0, 990, 10, 1, 1000, 20, {26}},
      {sym::AddTallyCourse1, 3, 0, 4990, 10, 1, 5010, 30, {27}},
      {sym::AddTallyCourse1, 3, 1, 9990, 10, 1, 9999, 30, {28}},
      {sym::AddTallyCourse1, 3, 0, 980, 10, 1, 1000, 30, {26}},
      {sym::AddTallyCourse2, 2, 0, 10, 10, 1, 17, 17, {}},
      {sym::AddTallyCourse2, 3, 1, 10, 10, 2, 36, 36, {}},
      {sym::AddTallyCourse2, 3, 1, 99990, 999990, 2, 99999, 999999, {}},
      {sym::AddTallyCourse2, 0, 1, 29995, 29995, 2, 29997, 29997, {}},
  };
  for (const Case& k : cases) {
    // Each row compares the whole event list, so events from the row before must be dropped first.
    ClearCalls();
    // Four different starting counts make a step that lands in the wrong slot show up.
    for (uint32_t i = 0; i < 4; ++i) SetR(kCounts + 4 * i, 100 + i);
    SetR(kTallyValue, static_cast<uint32_t>(k.value));
    SetR(kTallyTotal, static_cast<uint32_t>(k.total));
    EXPECT_EQ(Call<uint32_t>(k.routine, record_, k.kind, k.flag), 1u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(RS(kCounts + 4 * i), static_cast<int32_t>(100 + i) + (i == k.kind ? k.count_step : 0));
    }
    EXPECT_EQ(RS(kTallyValue), k.value_after) << k.kind << "/" << k.value;
    EXPECT_EQ(RS(kTallyTotal), k.total_after) << k.kind << "/" << k.total;
    EXPECT_EQ(Events(), k.events) << k.kind << "/" << k.value << "/" << k.total;
  }
}

TEST_F(PlayerTalliesTest, AKindPastTheFourChangesNothing) {
  for (CodeSymbol routine : {sym::AddTallyCourse0, sym::AddTallyCourse1, sym::AddTallyCourse2}) {
    // The two large kinds are negative when read as signed, so a signed "below 4" test would let
    // them through.
    for (uint32_t kind : {4u, 0x80000000u, 0xFFFFFFFFu}) {
      // Both words start just under a mark, 1000 and 30000, so a stray add would probably raise an
      // event too.
      SetR(kTallyValue, 990);
      SetR(kTallyTotal, 29999);
      EXPECT_EQ(Call<uint32_t>(routine, record_, kind, 1u), 0u);
      EXPECT_EQ(RS(kTallyValue), 990);
      EXPECT_EQ(RS(kTallyTotal), 29999);
    }
  }
  EXPECT_TRUE(Events().empty());
}

TEST_F(PlayerTalliesTest, LoweringTheTalliesKeepsTheCoursesFloors) {
  struct Case {
    uint32_t course;
    int32_t value, amount, value_after;
    int32_t total, total_after;
  };
  // Courses 0 and 2 stop both words at 0. Course 1 keeps the value at 1 or more but lets the total
  // go negative: 3 - 5 gives -2. The total drops by a fixed 5, whatever the amount.
  const Case cases[] = {
      {0, 50, 20, 30, 50, 45}, {0, 10, 20, 0, 3, 0},  {2, 10, 10, 0, 5, 0},
      {1, 10, 20, 1, 3, -2},  {1, 2, 1, 1, -10, -15}, {1, 50, 20, 30, 50, 45},
  };
  for (const Case& k : cases) {
    SetB(kCourse, k.course);
    SetR(kTallyValue, static_cast<uint32_t>(k.value));
    SetR(kTallyTotal, static_cast<uint32_t>(k.total));
    Call<void>(sym::SubtractTallyValue, record_, static_cast<uint32_t>(k.amount));
    Call<void>(sym::SubtractTallyTotal, record_);
    EXPECT_EQ(RS(kTallyValue), k.value_after) << k.course << "/" << k.value;
    EXPECT_EQ(RS(kTallyTotal), k.total_after) << k.course << "/" << k.total;
  }
}

TEST_F(PlayerTalliesTest, ChargeGaugeFillsByActionVariantAndSegment) {
  struct Case {
    uint32_t segment, action, variant;
    int32_t gauge, countdown;
    uint32_t result;
    int32_t gauge_after, countdown_after;
  };
  // The countdown starts at 9, which no reload produces, so a 9 afterwards means it was not
  // written. The hold at 48 applies even when nothing is added (60 becomes 48), but a wrapped,
  // negative sum stays as it is.
  const Case cases[] = {
      {0, 0, 2, 20, 9, 0, 20, 9},      // no action
      {0, 1, 2, 0, 9, 1, 6, 1},        // empty, short: h 2 + 4
      {0, 1, 0, 0, 9, 1, 14, 6},       // empty: h 2 + 12
      {1, 1, 2, 10, 9, 1, 14, 1},      // h 1 + 3
      {4, 1, 0, 10, 9, 1, 20, 3},      // h 0 + 10
      {3, 1, 0, 40, 9, 1, 48, 3},      // 51 held at 48
      {0, 5, 2, 30, 9, 1, 30, 3},      // another action: the countdown only
      {0, 5, 0, 30, 9, 1, 30, 6},
      {0, 5, 2, 60, 9, 1, 48, 6},
      // Past segment 4 h is huge and the sums wrap below 0.
      {5, 1, 0, 0, 9, 1, INT32_MIN + 11, 6},
  };
  for (const Case& k : cases) {
    SetB(kSegment, k.segment);
    SetR(kGauge, static_cast<uint32_t>(k.gauge));
    SetR(kGaugeCountdown, static_cast<uint32_t>(k.countdown));
    EXPECT_EQ(Call<uint32_t>(sym::ChargeGauge, record_, k.action, k.variant), k.result);
    EXPECT_EQ(RS(kGauge), k.gauge_after) << k.segment << "/" << k.action << "/" << k.gauge;
    EXPECT_EQ(RS(kGaugeCountdown), k.countdown_after) << k.segment << "/" << k.action << "/" << k.gauge;
  }
}

TEST_F(PlayerTalliesTest, AddGaugeStepAddsTwoUpToTheTop) {
  struct Case {
    int32_t gauge, gauge_after, countdown_after;
  };
  // Reaching the top sets the countdown to 1 and any lower result sets it to 0; 46 + 2 = 48 is the
  // first to reach it. The starting 5 shows that both are real writes.
  for (const Case& k : {Case{0, 2, 0}, Case{45, 47, 0}, Case{46, 48, 1}, Case{60, 48, 1}}) {
    SetR(kGauge, static_cast<uint32_t>(k.gauge));
    SetR(kGaugeCountdown, 5);
    EXPECT_EQ(Call<uint32_t>(sym::AddGaugeStep, record_), 1u);
    EXPECT_EQ(RS(kGauge), k.gauge_after);
    EXPECT_EQ(RS(kGaugeCountdown), k.countdown_after);
  }
}

TEST_F(PlayerTalliesTest, ResetPlayerTalliesClearsTheSegmentsWordsButNotTheTotal) {
  for (uint32_t course : {0u, 1u, 2u}) {
    SetB(kCourse, course);
    for (uint32_t offset : {12u, 32u, kCueState, kCounts, kCounts + 12, kTallyValue, kGauge, kGaugeHold,
                            kTallyCountdown}) {
      SetR(offset, 77);
    }
    SetR(kTallyTotal, 5555);
    SetR(kGaugeCountdown, 4);
    Call<void>(sym::ResetPlayerTallies, record_);
    for (uint32_t offset : {12u, 32u, kCueState, kCounts, kCounts + 12, kGauge, kGaugeHold, kTallyCountdown}) {
      EXPECT_EQ(R(offset), 0u) << offset;
    }
    // Course 1 restarts at 1, the same floor its subtraction keeps.
    EXPECT_EQ(R(kTallyValue), course == 1 ? 1u : 0u);
    EXPECT_EQ(R(kTallyTotal), 5555u);
    EXPECT_EQ(R(kGaugeCountdown), 4u);
  }
}

// The word that freezes the stock: the play kind's first flag, which the
// second character's block keeps 8 bytes lower than the base build's +1888,
// the third's 272 bytes higher and the fourth's 24 bytes lower.
uint32_t LivesFreezeWord(const BuildDescriptor& build) {
  // The match is by address, so the caller must pass the global descriptor itself; a copy would
  // fall through to the last return.
  if (&build == &kTamoRuzareraBuild || &build == &kTamoNormalBuild) return 1880;
  if (&build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild) return 2160;
  if (&build == &kVostikRuzareraBuild || &build == &kVostikNormalBuild) return 1864;
  return build.play_kind_words.fixed_lives;
}

// Each library keeps the game block pointer, the gauge and its countdown,
// and the word that freezes the stock where its layout has it.
class PlayerGaugeBuildTest : public PlayerRecordTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so GetParam can already be used
  // here.
  PlayerGaugeBuildTest() : PlayerRecordTest(*GetParam()) {}
};

TEST_P(PlayerGaugeBuildTest, ChargesAndStocksAtTheLibrarysOffsets) {
  const BuildDescriptor& build = *GetParam();
  // In these descriptors the gauge is player_chain_counter and its countdown is
  // player_chain_level. The expected 6 and 1 match the empty, short row for segment 0 above.
  SetR(build.player_chain_counter, 0);
  SetR(build.player_chain_level, 9);
  EXPECT_EQ(Call<uint32_t>(sym::ChargeGauge, record_, 1u, 2u), 1u);
  EXPECT_EQ(RS(build.player_chain_counter), 6);
  EXPECT_EQ(RS(build.player_chain_level), 1);
  SetStock(4, 4);
  SetB(LivesFreezeWord(build), 1);
  // AddLife answers 1 whether or not the stock is frozen, so only the stock itself shows the
  // difference.
  EXPECT_EQ(Call<uint32_t>(sym::AddLife, record_), 1u);
  EXPECT_EQ(Stock(), 4);
  SetB(LivesFreezeWord(build), 0);
  EXPECT_EQ(Call<uint32_t>(sym::AddLife, record_), 1u);
  EXPECT_EQ(Stock(), 5);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PlayerGaugeBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
