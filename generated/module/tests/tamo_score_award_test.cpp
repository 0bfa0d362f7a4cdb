#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/player_score_fixture.h"

namespace orvane::module {
namespace {

// The second character's award: the base award with a higher threshold per
// mode, tested first.
class TamoScoreAward : public PlayerRecordTest {
 protected:
  TamoScoreAward() : PlayerRecordTest(kTamoNormalBuild) {}
};

TEST_F(TamoScoreAward, HigherThresholdsRaiseTheirEventsFirst) {
  struct Case {
    uint32_t mode, score, points, stored;
    EventList events;
  };
  const Case cases[] = {
      {0, 150000000, 60000000, 210000000, {30}},
      {0, 99000000, 150000000, 249000000, {30, 29}},
      {0, 99999999, 1, 100000000, {29}},
      {0, 200000000, 5, 200000005, {}},
      {1, 299999999, 1, 300000000, {32}},
      {1, 300000000, 1, 300000001, {}},
      {1, 99999999, 300000000, 399999999, {32, 31}},
      {1, 150000000, 60000000, 210000000, {}},  // 200,000,000 is no threshold in mode 1
      {2, 99000000, 300000000, 399000000, {}},
      {0, 3999999990u, 100, 3999999999u, {}},
      // A sum past 32 bits wraps before the cap is tested.
      {0, 3999999990u, 0xFFFFFFF0u, 3999999974u, {}},
  };
  for (const Case& k : cases) {
    ClearCalls();
    SetB(kCourse, k.mode);
    SetR(kScore, k.score);
    EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, k.points), 1u) << k.score;
    EXPECT_EQ(R(kScore), k.stored) << k.score << " + " << k.points;
    EXPECT_EQ(Events(), k.events) << k.mode << " " << k.score << " + " << k.points;
  }
}

TEST_F(TamoScoreAward, RefusedAwardsRaiseNothing) {
  SetB(kCourse, 0);
  SetR(kScore, 99000000);
  alive_jobs_ = {kOtherJob};  // player 0's job has ended
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 150000000u), 0u);
  alive_jobs_ = {kPlayerJob};
  SetR(kOutOfPlay, 1);
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 150000000u), 0u);
  EXPECT_EQ(R(kScore), 99000000u);
  EXPECT_TRUE(Events().empty());
}

// Only the second character's libraries test the higher thresholds (the
// libraries with a decimal score raise no events at all).
class TamoScoreAwardLibraries : public PlayerRecordTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TamoScoreAwardLibraries() : PlayerRecordTest(*GetParam()) {}
};

TEST_P(TamoScoreAwardLibraries, HigherThresholdOnlyInTheSecondCharacter) {
  const bool higher = GetParam() == &kTamoRuzareraBuild || GetParam() == &kTamoNormalBuild;
  SetB(kCourse, 0);
  SetR(kScore, 150000000);
  EXPECT_EQ(Call<uint32_t>(sym::AddScore, record_, 60000000u), 1u);
  EXPECT_EQ(Events(), higher ? EventList{30} : EventList{});
}

INSTANTIATE_TEST_SUITE_P(WordScoreLibraries, TamoScoreAwardLibraries,
                         ::testing::Values(&kSelaRuzareraBuild, &kTamoRuzareraBuild, &kTamoNormalBuild,
                                           &kVostikRuzareraBuild, &kVostikNormalBuild),
                         BuildName);

}  // namespace
}  // namespace orvane::module
